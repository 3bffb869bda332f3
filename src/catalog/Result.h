#pragma once

#include "catalog/Column.h"
#include "catalog/RowSet.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

class Connection;

// The whole result of a statement.
struct Result {
    std::vector<Column> columns;
    RowSet rows;
};

// Whether two names are one column's, compared as the server compares them: without regard to case.
bool isSameColumnName(std::string_view a, std::string_view b);

// Whether `result` has a row whose column named `columnName` holds the text `value`.
bool holdsValue(const Result& result, std::string_view columnName, std::string_view value);

// Runs `statement` on the connection (connecting when needed) and fetches every row. Returns nullopt when the
// statement gives no result set; raises the client's or the server's error.
std::optional<Result> runStatement(Connection& connection, std::string_view statement);

} // namespace quelmora::catalog
