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
    Skipped,  // changed since the import (or gone), or a line the import did not write: left as it is
    Failed,
};

struct UndoResult {
    std::string file; // the imported file, as the report names it
    int code = 0;     // the product
    UndoOutcome outcome = UndoOutcome::Failed;
    std::string message;
    // For a picture skipped because a later import wrote over it: that import's report, when the tool keeps
    // it.
    std::filesystem::path laterReport;
};

// What undo says of a report line that does not carry the seal the import wrote.
inline constexpr std::string_view changedLineText = "linha alterada depois da importação";

// Puts the catalogue back as it was before the import that `reportCsv` reports: every replaced picture is
// restored from its kept file, byte for byte, and every inserted row removed. Only lines sealed with the
// user's key are acted on, and kept pictures are read only from the report's own folder of them, before any
// row is locked. A row whose text is no longer what the import wrote is skipped, one product per transaction;
// when one of the reports the tool keeps (in `runs`, or beside the report) wrote what the row holds now, the
// result names it. Throws when the report cannot be read or carries no seals.
std::vector<UndoResult> undoImport(catalog::Connection& connection, const std::filesystem::path& reportCsv,
                                   const std::filesystem::path& runs);

// The same, with the run folders in the user's data folder.
std::vector<UndoResult> undoImport(catalog::Connection& connection, const std::filesystem::path& reportCsv);

} // namespace quelmora::import
