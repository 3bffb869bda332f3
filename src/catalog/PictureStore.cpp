#include "catalog/PictureStore.h"

#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "catalog/Transaction.h"

#include <utility>

namespace quelmora::catalog {
namespace {

bool pictureTableTakesTransactions(Connection& connection) {
    const std::optional<Result> answer = runStatement(connection, pictureTableTransactions().text());
    return answer && answer->rows.rowCount() == 1 && answer->rows.cell(0, 0) == "YES";
}

// storeRow moves a long text into the row it returns; a store that does not last hands it back.
void giveBack(RowValues& stored, const PendingRow& row) {
    for (std::size_t i = 0; i < row.values.size(); ++i)
        if (row.assigned[i])
            row.values[i] = std::move(stored[i]);
}

} // namespace

std::optional<StoredPicture> storePicture(Connection& connection, int codprod, const PendingRow& row,
                                          const PictureStoreSteps& steps) {
    const bool takesTransactions = pictureTableTakesTransactions(connection);
    // A table that cannot take a write back is written only once the picture may be kept.
    if (!takesTransactions && !steps.consents())
        return std::nullopt;
    std::optional<Transaction> transaction;
    if (takesTransactions)
        transaction.emplace(connection);
    const std::optional<StoredPictureRow> before = lockFirstPictureRow(connection, codprod);
    if (steps.stillAsSeen && !steps.stillAsSeen(before))
        return std::nullopt;
    StoredPicture stored{
        .row = storeRow(connection, row, steps.sent), .replacement = std::nullopt, .addition = std::nullopt};
    try {
        // Only the row written is locked while the caller's checks go on; the product's other rows are read
        // for the undo once they have answered.
        if (takesTransactions && !steps.consents()) {
            giveBack(stored.row, row);
            return std::nullopt;
        }
        if (before)
            stored.replacement = replacementSince(connection, *before);
        else
            stored.addition = additionTo(connection, codprod);
        if (transaction)
            transaction->commit();
    } catch (...) {
        giveBack(stored.row, row);
        throw;
    }
    return stored;
}

} // namespace quelmora::catalog
