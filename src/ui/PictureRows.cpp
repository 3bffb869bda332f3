/*
 * Reloads a query with one product's picture rows.
 */
#include "ui/PictureRows.h"

#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "ui/WorkDone.h"

namespace quelmora::ui {

void readPictureRows(catalog::Connection& connection, catalog::Query& query, const std::string& codprod) {
    query.close();
    query.setStatement(catalog::productPictureRows(codprod));
    // The lambda refers to the query's own statement, so the statement must be set before this and
    // stay unchanged until the rows are read.
    query.open(readAwayFromWindow(connection, [&statement = query.statement()](catalog::Connection& held) {
        return catalog::runStatement(held, statement);
    }));
}

} // namespace quelmora::ui
