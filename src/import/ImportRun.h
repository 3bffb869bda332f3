#pragma once

#include "catalog/Connection.h"
#include "import/Plan.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quelmora::import {

// What became of one file of the plan.
enum class FileOutcome {
    NotWritten, // not to be written (Skip or None), or the run ended before it
    Stored,     // into a product without a picture
    Replaced,   // over the product's picture, which was kept first
    Skipped,    // found changed just before writing (a picture arrived, the product went away ...): untouched
    Failed,     // could not be read, encoded or stored; the product is untouched
    Unknown,    // the server was lost while storing it, and could not be asked afterwards
};

// What the product's picture row held before the import wrote it.
enum class PreviousPicture {
    NoRow, // the row was inserted
    Null,  // foto was NULL
    Empty, // foto was empty
    Kept,  // foto held text (a picture, or blanks), kept in keptFile
};

struct FileResult {
    FileOutcome outcome = FileOutcome::NotWritten;
    std::string message;          // why it was skipped or failed; empty when all went well
    std::uint64_t pictureRow = 0; // fotoproduto.codigo of the row written
    PreviousPicture previous = PreviousPicture::NoRow;
    std::filesystem::path keptFile; // Kept: the previous picture, as its file
    std::string digest;             // SHA-256 of the image text written, in lower-case hex
};

struct RunProgress {
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
};

struct RunOptions {
    // Where a replaced picture is kept before it is overwritten; made when first needed.
    std::filesystem::path keptFolder;
    // Called after each file written (or not), on the run's thread.
    std::function<void(const RunProgress&)> progress;
    // A stop request ends the run after the file under way.
    std::stop_token cancel;
    // A stop request ends the run at once: a file being read and encoded is let go of (its thread ends by
    // itself later), and only a statement under way on the server is waited for. The files not written are
    // reported as cancelled.
    std::stop_token stopNow;
};

struct RunResult {
    std::vector<FileResult> files; // one for each row of the plan, in its order
    bool cancelled = false;
    // Empty, or why the run stopped before its end (the server was lost, or could not be reached).
    std::string stopMessage;
};

// Writes the pictures of the plan's rows whose action is Store or Replace, one product per transaction, on a
// connection of its own made with `settings`. Each file is read and encoded as the details page's "Buscar
// Imagem" encodes it, on a second thread, while the picture before it is being stored. Just before a product
// is written it is read again: gone, found by its key no longer, or (Store) given a picture meanwhile, it is
// skipped and left as it is. Runs on the caller's thread until done, cancelled or stopped.
RunResult runImport(const catalog::ConnectionSettings& settings, const Plan& plan, const RunOptions& options);

} // namespace quelmora::import
