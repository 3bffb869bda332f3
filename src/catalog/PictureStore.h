#pragma once

#include "catalog/PictureChange.h"
#include "catalog/RowStore.h"

#include <functional>
#include <optional>

namespace quelmora::catalog {

class Connection;

// What the caller of storePicture follows and decides while the picture is stored: how much of its text has
// gone to the server, and whether the picture may be kept once the caller's own checks have answered (a
// search of the picture's barcodes, a question to the user). `consents` is called once, on the storing
// thread, and may wait.
struct PictureStoreSteps {
    SentProgress sent;
    std::function<bool()> consents;
    // When given: called with the product's picture as it is before the store, read and locked inside the
    // store's transaction, before anything is written; false stores nothing. By it a caller that showed the
    // picture to someone replaces nothing that changed since, unseen.
    std::function<bool(const std::optional<StoredPictureRow>& before)> stillAsSeen = nullptr;
};

// A picture row as stored, and the replacement it made, by which it can be undone.
struct StoredPicture {
    RowValues row;
    std::optional<PictureChange> replacement;
    // The row added when the product had no picture row, by which the store can be undone too.
    std::optional<PictureChange> addition;
};

// Stores `row`, a picture row of the product `codprod` (fotoproduto), and tells what it replaced. When the
// table takes transactions, the text is written in one that lasts only once `steps.consents` says so, so
// that the caller's checks go on while the text travels and is written; otherwise nothing is written before
// they have answered. Nothing when they do not consent or the picture is not as seen: nothing is stored
// then, and `row` keeps its values.
// Raises the server's errors, `row` keeping its values as well.
std::optional<StoredPicture> storePicture(Connection& connection, int codprod, const PendingRow& row,
                                          const PictureStoreSteps& steps);

} // namespace quelmora::catalog
