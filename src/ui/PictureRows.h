#pragma once

#include "catalog/Connection.h"
#include "catalog/Query.h"

#include <string>

namespace quelmora::ui {

// Reads the product's rows of fotoproduto into `query`, discarding a pending change. The code is the integer
// of the list's current row, written by the server as digits: nothing else can reach the statement.
// The rows come over `connection`, the query's own, away from the window's thread: a stored photo's text is
// megabytes, long on a slow link. The query opens on them on the window's thread.
void readPictureRows(catalog::Connection& connection, catalog::Query& query, const std::string& codprod);

} // namespace quelmora::ui
