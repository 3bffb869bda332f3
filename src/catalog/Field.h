#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmora::catalog {

class Query;

// What a column holds, as the fields see it. An Integer holds every value of a 32-bit signed integer
// (INT, MEDIUMINT, SMALLINT, TINYINT); a LargeInt needs more (BIGINT, INT UNSIGNED). A String is a character
// column of fixed or variable length, a Memo long text.
enum class FieldKind {
    Integer,
    LargeInt,
    Float,
    Decimal,
    String,
    Memo,
    Bytes,
    Blob,
    Date,
    Time,
    DateTime,
    Other
};

// The kind's name as the field-set errors write it: "Integer", "LargeInt", "String", "Memo", ...
std::string_view fieldKindName(FieldKind kind);

// A field of a fixed field set: the column it binds to (found without regard to case) and the kind it needs.
struct FieldDefinition {
    std::string name;
    FieldKind kind;
};

// One column of a query, read and written through the query's current row. Values travel as the UTF-8 text
// the server sends (an integer as its decimal digits); NULL reads as the empty text.
class Field {
public:
    Field(Query& query, std::string name, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const noexcept { return m_name; }
    FieldKind kind() const noexcept { return m_kind; }
    // The column's width in characters in the current result; 0 while the query is closed.
    unsigned size() const noexcept { return m_size; }

    // The current row's value; empty when the query is closed, has no current row, or the value is NULL.
    std::string text() const { return std::string(textView()); }
    // The same 8-bit text without a copy; valid until the query's rows or current row change.
    std::string_view textView() const;
    bool isNull() const;
    // The value of any row of the result (0 to recordCount()-1), for a grid that shows every row.
    std::string_view textViewAt(int row) const;

    // Sets the value of the row being edited or inserted. The text is converted to the column's kind when the
    // row is stored; for a number column the empty text stores NULL. Raises "<query>: Dataset not in edit or
    // insert mode" in browse state, and the closed-dataset error on a closed query.
    void setText(std::string_view text);
    // Sets the value as setText does, keeping `text` itself instead of a copy: a picture's text is many
    // megabytes.
    void takeText(std::string text);

private:
    friend class Query;

    Query& m_query;
    std::string m_name;
    FieldKind m_kind;
    int m_column = -1;
    unsigned m_size = 0;
};

} // namespace quelmora::catalog
