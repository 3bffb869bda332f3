#pragma once

#include "catalog/Column.h"
#include "catalog/RowSet.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelmora::catalog {

class Connection;

// A row of a query waiting to be stored: `original` is the row as it was read, nullopt for a new row;
// `assigned` marks the columns that were set.
struct PendingRow {
    const std::string& queryName;
    const std::vector<Column>& columns;
    std::optional<RowView> original;
    RowValues& values;
    const std::vector<bool>& assigned;
};

// Told how much of the values sent in pieces (a picture's text) has gone to the server, of how much.
using SentProgress = std::function<void(std::size_t sent, std::size_t total)>;

// Stores one row of a query's result in the table that its set columns come from, every value sent as a
// parameter of a prepared statement, and returns the row as the table now holds it. An existing row is
// found by the table's primary key, or, for a table without one, by all of its original values (one row at
// most); when no row matches, nothing is stored and the error says so. Errors start with `queryName`.
// A value sent in pieces (a picture's text) is moved from `values` into the returned row once the row is
// stored; on failure `values` is left as it was. `progress`, when given, follows the pieces as they go.
RowValues storeRow(Connection& connection, const PendingRow& row, const SentProgress& progress = {});

} // namespace quelmora::catalog
