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

StoredPicture storeWithUndo(Connection& connection, int codprod, const PendingRow& row,
                            const SentProgress& sent) {
    const std::optional<StoredPictureRow> before = readFirstPictureRow(connection, codprod);
    StoredPicture stored{.row = storeRow(connection, row, sent), .replacement = std::nullopt};
    try {
        if (before)
            stored.replacement = replacementSince(connection, *before);
    } catch (...) {
        giveBack(stored.row, row);
        throw;
    }
    return stored;
}

} // namespace

std::optional<StoredPicture> storePicture(Connection& connection, int codprod, const PendingRow& row,
                                          const PictureStoreSteps& steps) {
    if (!pictureTableTakesTransactions(connection)) {
        // A table that cannot take a write back is written only once the picture may be kept.
        if (!steps.consents())
            return std::nullopt;
        return storeWithUndo(connection, codprod, row, steps.sent);
    }
    Transaction transaction(connection);
    StoredPicture stored = storeWithUndo(connection, codprod, row, steps.sent);
    try {
        if (!steps.consents()) {
            giveBack(stored.row, row);
            return std::nullopt;
        }
        transaction.commit();
    } catch (...) {
        giveBack(stored.row, row);
        throw;
    }
    return stored;
}

} // namespace quelmora::catalog
