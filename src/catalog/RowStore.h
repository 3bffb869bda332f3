#pragma once

#include "catalog/Column.h"
#include "catalog/RowSet.h"

#include <optional>
#include <string>
#include <vector>

namespace quelmora::catalog {

class Connection;

// Stores one row of a query's result in the table that its set columns come from, every value sent as a
// parameter of a prepared statement, and returns the row as the table now holds it. `original` is the row
// as it was read, nullopt for a new row; `assigned` marks the columns that were set. An existing row is
// found by the table's primary key, or, for a table without one, by all of its original values (one row at
// most); when no row matches, nothing is stored and the error says so. Errors start with `queryName`.
// A value sent in pieces (a picture's text) is moved from `values` into the returned row once the row is
// stored; on failure `values` is left as it was.
RowValues storeRow(Connection& connection, const std::string& queryName, const std::vector<Column>& columns,
                   const std::optional<RowView>& original, RowValues& values,
                   const std::vector<bool>& assigned);

} // namespace quelmora::catalog
