/*
 * Fields hold no value of their own: reads and writes go to the query by column index. A negative
 * index means unbound, and reads then return empty or null without asking the query.
 */
#include "catalog/Field.h"

#include "catalog/Query.h"

#include <utility>

namespace quelmora::catalog {

std::string_view fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Integer:
        return "Integer";
    case FieldKind::LargeInt:
        return "LargeInt";
    case FieldKind::Float:
        return "Float";
    case FieldKind::Decimal:
        return "FMTBcd";
    case FieldKind::String:
        return "String";
    case FieldKind::Memo:
        return "Memo";
    case FieldKind::Bytes:
        return "VarBytes";
    case FieldKind::Blob:
        return "Blob";
    case FieldKind::Date:
        return "Date";
    case FieldKind::Time:
        return "Time";
    case FieldKind::DateTime:
        return "DateTime";
    case FieldKind::Other:
        // Shares the fallback below with a value outside the enumerators.
        break;
    }
    return "Unknown";
}

Field::Field(Query& query, std::string name, FieldKind kind)
    : m_query(query)
    , m_name(std::move(name))
    , m_kind(kind) {}

std::string_view Field::textView() const {
    if (m_column < 0)
        return {};
    return m_query.currentValue(m_column).value_or(std::string_view());
}

bool Field::isNull() const {
    // Tests presence, not length: a stored empty string is not null, though textView() returns
    // empty text for both.
    return m_column < 0 || !m_query.currentValue(m_column);
}

std::string_view Field::textViewAt(int row) const {
    // With 3 rows, 0 to 2 pass; -1 and 3 give empty text.
    if (m_column < 0 || row < 0 || row >= m_query.recordCount())
        return {};
    return m_query.value(row, m_column).value_or(std::string_view());
}

void Field::setText(std::string_view text) {
    m_query.setValue(m_column, std::string(text));
}

void Field::takeText(std::string text) {
    m_query.setValue(m_column, std::move(text));
}

} // namespace quelmora::catalog
