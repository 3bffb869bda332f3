#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

enum class UndoOutcome {
    Restored, // the previous picture (or the empty or NULL text) is back
    Removed,  // the row the import inserted is gone
    Skipped,  // changed by someone else since the import (or gone): left as it is
    Failed,
};

struct UndoResult {
    std::string file; // the imported file, as the report names it
    int code = 0;     // the product
    UndoOutcome outcome = UndoOutcome::Failed;
    std::string message;
};

// Puts the catalogue back as it was before the import that `reportCsv` reports: every replaced picture is
// restored from its kept file, byte for byte, and every inserted row removed. A row whose text is no longer
// what the import wrote is skipped, one product per transaction. Throws when the report cannot be read.
std::vector<UndoResult> undoImport(catalog::Connection& connection, const std::filesystem::path& reportCsv);

} // namespace quelmora::import
