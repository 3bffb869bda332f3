#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

// One row's values, NULL as nullopt.
using RowValues = std::vector<std::optional<std::string>>;

// The rows of a result, every cell kept in one buffer.
class RowSet {
public:
    // Empties the set for rows of `columnCount` cells, with room for `expectedRows` rows.
    void reset(std::size_t columnCount, std::size_t expectedRows = 0);
    // Adds the next cell; each run of columnCount cells makes one row.
    void addCell(std::optional<std::string_view> value);

    std::size_t rowCount() const noexcept { return m_columns ? m_cells.size() / m_columns : 0; }
    std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;
    RowValues row(std::size_t row) const;

    void replaceRow(std::size_t row, const RowValues& values);
    void insertRow(std::size_t row, const RowValues& values);

private:
    struct Cell {
        std::size_t offset;
        std::size_t size;
        bool isNull;
    };
    // Appends the value's bytes; a replaced value's old bytes stay unused until the next reset.
    Cell store(const std::optional<std::string>& value);

    std::size_t m_columns = 0;
    std::string m_bytes;
    std::vector<Cell> m_cells;
};

} // namespace quelmora::catalog
