#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

// One row's values, NULL as nullopt.
using RowValues = std::vector<std::optional<std::string>>;
// One row's values where they are kept, NULL as nullopt.
using RowView = std::vector<std::optional<std::string_view>>;

// The rows of a result, the cells read kept in one buffer; the values of rows the program stores are kept
// apart, each as given.
class RowSet {
public:
    // Empties the set for rows of `columnCount` cells, with room for `expectedRows` rows.
    void reset(std::size_t columnCount, std::size_t expectedRows = 0);
    // Adds the next cell; each run of columnCount cells makes one row.
    void addCell(std::optional<std::string_view> value);

    std::size_t rowCount() const noexcept { return m_columns ? m_cells.size() / m_columns : 0; }
    std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;
    RowValues row(std::size_t row) const;
    // The row's values without a copy; valid until the set changes.
    RowView rowView(std::size_t row) const;

    // A row stored by the program: its values are kept as given, moved in rather than copied.
    void replaceRow(std::size_t row, RowValues values);
    void insertRow(std::size_t row, RowValues values);

private:
    struct Cell {
        std::size_t offset; // into m_bytes, or the index in m_storedValues of a stored row's value
        std::size_t size;
        bool isNull;
        bool isStoredValue;
    };
    // Keeps a stored row's value; a replaced value stays unused until the next reset.
    Cell store(std::optional<std::string>&& value);

    std::size_t m_columns = 0;
    std::string m_bytes;
    std::vector<Cell> m_cells;
    std::vector<std::string> m_storedValues;
};

} // namespace quelmora::catalog
