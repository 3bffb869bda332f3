/*
 * Keeps the cells of a result row after row in one flat list, with the fetched text gathered in a
 * single buffer instead of one string per cell. A row stored later has its values in
 * m_storedValues, and its cells point there.
 */
#include "catalog/RowSet.h"

namespace quelmora::catalog {

void RowSet::reset(std::size_t columnCount, std::size_t expectedRows) {
    m_columns = columnCount;
    m_bytes.clear();
    m_cells.clear();
    m_storedValues.clear();
    m_cells.reserve(columnCount * expectedRows);
}

// The offset is taken before the text is appended. Adding "ab", null, "c" gives offsets 0, 2, 2
// and sizes 2, 0, 1. The null flag keeps a null apart from an empty text, which also has size 0.
void RowSet::addCell(std::optional<std::string_view> value) {
    if (!value) {
        m_cells.push_back({m_bytes.size(), 0, true, false});
        return;
    }
    m_cells.push_back({m_bytes.size(), value->size(), false, false});
    m_bytes.append(*value);
}

// With 3 columns, row 2 and column 1 lead to m_cells[7]; the caller keeps both in range. For a
// stored value the offset is an index into m_storedValues, not a place in m_bytes.
std::optional<std::string_view> RowSet::cell(std::size_t row, std::size_t column) const {
    const Cell& c = m_cells[row * m_columns + column];
    if (c.isNull)
        return std::nullopt;
    if (c.isStoredValue)
        return std::string_view(m_storedValues[c.offset]);
    return std::string_view(m_bytes).substr(c.offset, c.size);
}

RowValues RowSet::row(std::size_t row) const {
    RowValues values;
    values.reserve(m_columns);
    for (std::size_t column = 0; column < m_columns; ++column) {
        const auto value = cell(row, column);
        values.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
    }
    return values;
}

RowView RowSet::rowView(std::size_t row) const {
    RowView values;
    values.reserve(m_columns);
    for (std::size_t column = 0; column < m_columns; ++column)
        values.push_back(cell(row, column));
    return values;
}

RowSet::Cell RowSet::store(std::optional<std::string>&& value) {
    if (!value)
        return {0, 0, true, false};
    m_storedValues.push_back(std::move(*value));
    return {m_storedValues.size() - 1, m_storedValues.back().size(), false, true};
}

// The values must number at least m_columns. The replaced text stays where it is until reset, so
// the offsets of other cells remain valid.
void RowSet::replaceRow(std::size_t row, RowValues values) {
    for (std::size_t column = 0; column < m_columns; ++column)
        m_cells[row * m_columns + column] = store(std::move(values[column]));
}

// Needs exactly m_columns values, or the cells of later rows would shift out of their columns. A
// row equal to the row count appends.
void RowSet::insertRow(std::size_t row, RowValues values) {
    std::vector<Cell> cells;
    cells.reserve(m_columns);
    for (auto& value : values)
        cells.push_back(store(std::move(value)));
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(row * m_columns), cells.begin(),
                   cells.end());
}

} // namespace quelmora::catalog
