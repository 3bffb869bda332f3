#pragma once

#include "catalog/RowSet.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelmora::catalog {

class Connection;

// A product's picture row as stored, with the server's digest of its text.
struct StoredPictureRow {
    std::int64_t codigo = 0;
    int codprod = 0;
    std::optional<std::string> text; // its bytes as stored; nothing for NULL
    std::optional<std::string> digest;
};

// The product's first picture row, the one the details page shows; nothing when the product has none.
std::optional<StoredPictureRow> readFirstPictureRow(Connection& connection, int codprod);
// The same row, locked until the connection's transaction ends, so that nobody changes it meanwhile.
std::optional<StoredPictureRow> lockFirstPictureRow(Connection& connection, int codprod);

enum class PictureChangeKind { Removal, Replacement, Addition };

// A change of a product's picture that can be undone: the row, the text it held before (its bytes as stored,
// NULL as nothing; nothing as well for a row added to a product that had none), and what the product's
// picture rows held right after the change (codigo and digest of each), by which a change made by anyone
// since is seen.
struct PictureChange {
    PictureChangeKind kind = PictureChangeKind::Removal;
    int codprod = 0;
    std::int64_t codigo = 0;
    std::optional<std::string> previousText;
    std::vector<RowValues> rowsLeft;
    // When the change was made: this record of it is made as the change is.
    std::chrono::steady_clock::time_point madeAt = std::chrono::steady_clock::now();
};

// Removes the picture row `codigo` of the product `codprod`, with the text it holds at that moment. Throws
// when the row is gone.
PictureChange removePicture(Connection& connection, std::int64_t codigo, int codprod);

// The replacement of `before`'s text since it was read: nothing when its row holds the same text, or is gone.
std::optional<PictureChange> replacementSince(Connection& connection, const StoredPictureRow& before);

// The addition of a picture row to the product `codprod`, which had none before: the row it holds now.
// Nothing when it holds none.
std::optional<PictureChange> additionTo(Connection& connection, int codprod);

enum class UndoOutcome { Undone, ChangedSince };

// Puts the text back as it was before `change`: a removed row comes back under its own codigo, a replaced
// text is written into its row, an added row is removed. Nothing is touched when the product's picture rows
// no longer hold what the change left.
UndoOutcome undoPictureChange(Connection& connection, const PictureChange& change);

} // namespace quelmora::catalog
