/*
 * Runs a statement through the MySQL client library and turns its answer into a Result.
 * runStatement first describes each column, then reads the rows one by one and copies their cells
 * into the row set, text columns being converted to UTF-8 on the way. The kind that kindOf gives a
 * column decides whether its cells are converted. The name comparison used by the lookup here also
 * serves other code that finds columns by name.
 */
#include "catalog/Result.h"

#include "catalog/ColumnText.h"
#include "catalog/Connection.h"

#include <algorithm>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

namespace quelmora::catalog {
namespace {

// Freeing an unbuffered result also reads off the rows not yet fetched, so the connection can take
// another statement even when an exception cuts the reading short.
struct FreeResult {
    void operator()(MYSQL_RES* result) const noexcept { mysql_free_result(result); }
};

// The client library reports character set 63 for binary data. Numbers and dates carry it too, so
// kindOf asks this only for string and blob types, where it separates bytes from text.
bool isBinary(const MYSQL_FIELD& field) {
    return field.charsetnr == 63;
}

FieldKind kindOf(const MYSQL_FIELD& field) {
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldKind::Integer;
    case MYSQL_TYPE_LONG:
        // An unsigned INT reaches 4294967295, beyond a signed 32-bit integer, so it is treated as
        // large. The smaller types above fit even when unsigned.
        return (field.flags & UNSIGNED_FLAG) ? FieldKind::LargeInt : FieldKind::Integer;
    case MYSQL_TYPE_LONGLONG:
        return FieldKind::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldKind::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldKind::Decimal;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        return isBinary(field) ? FieldKind::Bytes : FieldKind::String;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON:
        return isBinary(field) ? FieldKind::Blob : FieldKind::Memo;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldKind::Date;
    case MYSQL_TYPE_TIME:
        return FieldKind::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    // Types without a case above, such as BIT and GEOMETRY, end up here.
    default:
        return FieldKind::Other;
    }
}

// MYSQL_FIELD::length counts bytes of the connection's character set; a text column's width is in characters.
unsigned widthOf(const MYSQL_FIELD& field) {
    // A varchar(50) sent as utf8mb4 has length 200 and char_maxlen 4, which gives a width of 50.
    // Binary columns and unknown character sets are divided by 1, so their width stays in bytes.
    const MARIADB_CHARSET_INFO* charset =
        isBinary(field) ? nullptr : mariadb_get_charset_by_nr(field.charsetnr);
    const unsigned bytesPerCharacter = charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
    return static_cast<unsigned>(field.length / bytesPerCharacter);
}

// name is the column's name in the result, alias included, while table and originalName are those
// of the underlying table: "select codprod as id" gives the name id and the original name codprod.
// A computed column has no underlying table, and those texts are empty.
Column describe(const MYSQL_FIELD& field) {
    return Column{.name = std::string(field.name, field.name_length),
                  .database = std::string(field.db, field.db_length),
                  .table = std::string(field.org_table, field.org_table_length),
                  .originalName = std::string(field.org_name, field.org_name_length),
                  .kind = kindOf(field),
                  .width = widthOf(field),
                  .isPrimaryKey = (field.flags & PRI_KEY_FLAG) != 0,
                  .isAutoIncrement = (field.flags & AUTO_INCREMENT_FLAG) != 0};
}

} // namespace

// Folds A to Z only; other bytes, such as those of accented letters, must be identical. Names of
// different lengths are unequal.
bool isSameColumnName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Looks in the first column of that name and compares the text exactly, case included. A null cell
// does not equal any value, not even an empty one, and a missing column gives false.
bool holdsValue(const Result& result, std::string_view columnName, std::string_view value) {
    const auto column =
        std::find_if(result.columns.begin(), result.columns.end(),
                     [columnName](const Column& each) { return isSameColumnName(each.name, columnName); });
    if (column == result.columns.end())
        return false;
    const auto index = static_cast<std::size_t>(column - result.columns.begin());
    for (std::size_t row = 0; row < result.rows.rowCount(); ++row)
        if (result.rows.cell(row, index) == value)
            return true;
    return false;
}

std::optional<Result> runStatement(Connection& connection, std::string_view statement) {
    MYSQL* db = connection.handle();
    if (mysql_real_query(db, statement.data(), statement.size()) != 0)
        connection.raiseLastError();
    // Rows are read as they arrive and copied once, into the row set: a picture's megabytes of text are not
    // first gathered into a result of the client library as well.
    std::unique_ptr<MYSQL_RES, FreeResult> stored(mysql_use_result(db));
    // No result with a field count of zero means a statement that returns no rows by nature, such
    // as an update. With a field count above zero, the result was expected and fetching it failed.
    if (!stored) {
        if (mysql_field_count(db) == 0)
            return std::nullopt;
        connection.raiseLastError();
    }
    Result result;
    const unsigned columnCount = mysql_num_fields(stored.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(stored.get());
    std::vector<ColumnText> texts;
    result.columns.reserve(columnCount);
    texts.reserve(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
        result.columns.push_back(describe(fields[i]));
        const FieldKind kind = result.columns.back().kind;
        // The flag marks the columns that hold text; ColumnText gets one entry per column, in
        // column order, so that texts and row share an index.
        texts.emplace_back(fields[i].charsetnr, kind == FieldKind::String || kind == FieldKind::Memo);
    }
    result.rows.reset(columnCount);
    std::string converted;
    while (MYSQL_ROW row = mysql_fetch_row(stored.get())) {
        // Cells may contain zero bytes, so their size comes from these lengths and not from a
        // terminator. They hold for the current row and must be asked for again after each fetch.
        const unsigned long* lengths = mysql_fetch_lengths(stored.get());
        // addCell copies the text at once, which lets every cell reuse the same conversion buffer.
        for (unsigned i = 0; i < columnCount; ++i)
            result.rows.addCell(
                row[i] ? std::optional<std::string_view>(texts[i].toUtf8({row[i], lengths[i]}, converted))
                       : std::nullopt);
    }
    // The end of the rows and a failure while reading them look alike but for the error. The result goes
    // before the error is raised, which closes a connection whose server is gone.
    if (const unsigned code = mysql_errno(db); code != 0) {
        const std::string message = mysql_error(db);
        stored.reset();
        connection.raiseError(code, message);
    }
    return result;
}

} // namespace quelmora::catalog
