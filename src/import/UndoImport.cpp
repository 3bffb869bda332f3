/*
 * Undoes an import line by line from its sealed report, changing a row only while it still holds
 * what the import wrote. For each sealed line undoImport reads the kept picture, if there is one,
 * and hands it to undoOne, which checks and changes the row in a transaction of its own. Rows
 * found changed are remembered with their present content, and after the last line
 * nameLaterImports looks up which import wrote it. A failure on one line becomes that line's
 * result and the others go on, unless the connection is lost.
 */
#include "import/UndoImport.h"

#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/PreparedStatement.h"
#include "catalog/Result.h"
#include "catalog/Transaction.h"
#include "import/KeptPicture.h"
#include "import/LaterImport.h"
#include "import/ReportPlace.h"
#include "import/SealedReport.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

// What undo did with a line, and the row as it was found when it was left alone because it changed.
struct LineUndone {
    UndoResult result;
    // Set only when the row exists but differs; it is the key nameLaterImports searches for.
    std::optional<WrittenPicture> changedTo;
};

UndoResult lineResult(const WrittenLine& written, UndoOutcome outcome, std::string message) {
    return {.file = written.file,
            .code = written.code,
            .outcome = outcome,
            .message = std::move(message),
            .laterReport = {}};
}

// `kept`: the text of the kept picture, read before the row is locked, for a line that kept one.
LineUndone undoOne(catalog::Connection& connection, const WrittenLine& written, std::string_view kept) {
    // Starts as Skipped, so the early returns below only add their message.
    LineUndone undone{.result = lineResult(written, UndoOutcome::Skipped, {}), .changedTo = {}};
    UndoResult& result = undone.result;
    catalog::Transaction transaction(connection);
    // Reads the row for update, so that no one can change it between the comparison below and the
    // delete or update.
    const std::optional<catalog::Result> state =
        catalog::runStatement(connection, catalog::pictureRowStateForUpdate(written.pictureRow).text());
    if (!state || state->rows.rowCount() == 0) {
        result.message = "a linha da imagem não existe mais";
        return undone;
    }
    // Both the product and the digest must match, compared as text: code 42 against the cell "42".
    // A NULL cell equals neither, so it counts as changed.
    if (state->rows.cell(0, 0) != std::string_view(std::to_string(written.code)) ||
        state->rows.cell(0, 1) != std::string_view(written.digest)) {
        result.message = "a imagem foi alterada depois da importação; ela foi mantida";
        undone.changedTo = WrittenPicture(written.pictureRow, state->rows.cell(0, 1).value_or(""));
        return undone;
    }
    const catalog::StatementValue row = static_cast<std::int64_t>(written.pictureRow);
    // NoRow means the import inserted the row, so undoing it is a delete; in the other cases the
    // row was there before and gets its old text back.
    if (written.previous == PreviousPicture::NoRow) {
        catalog::PreparedStatement remove(connection, catalog::deletePictureRow());
        remove.execute(std::span(&row, 1));
        result.outcome = UndoOutcome::Removed;
    } else {
        // Null writes a NULL. Kept and Empty share the other branch: undoImport reads a file only
        // for Kept, so for Empty `kept` is the empty text to put back.
        const catalog::StatementValue text = written.previous == PreviousPicture::Null
                                                 ? catalog::StatementValue()
                                                 : catalog::StatementValue(kept);
        catalog::PreparedStatement update(connection, catalog::updatePictureText());
        const catalog::StatementValue values[] = {text, row};
        update.execute(values);
        result.outcome = UndoOutcome::Restored;
    }
    // If the commit throws, `undone` is not returned, so the Removed or Restored already set in it
    // is not reported.
    transaction.commit();
    return undone;
}

// Names, for every row left alone because it changed, the kept report of the import that wrote it since.
void nameLaterImports(std::vector<LineUndone>& lines, const fs::path& runs, const fs::path& reportCsv,
                      const ReportKey& key) {
    // Going through the kept reports is only worth it when some row was found changed.
    const bool anyChanged = std::any_of(lines.begin(), lines.end(),
                                        [](const LineUndone& line) { return line.changedTo.has_value(); });
    if (!anyChanged)
        return;
    const std::map<WrittenPicture, fs::path> writtenBy = picturesWrittenBy(keptReports(runs, reportCsv), key);
    // A line without changedTo takes end() and is passed over, as is one whose content no kept
    // report accounts for.
    for (LineUndone& line : lines)
        if (const auto later = line.changedTo ? writtenBy.find(*line.changedTo) : writtenBy.end();
            later != writtenBy.end())
            line.result.laterReport = later->second;
}

} // namespace

std::vector<UndoResult> undoImport(catalog::Connection& connection, const fs::path& reportCsv,
                                   const fs::path& runs) {
    const ReportKey key = userReportKey();
    const fs::path keptFolder = reportPlaceBeside(reportCsv).keptFolder;
    std::vector<LineUndone> lines;
    for (const WrittenLine& written : readWrittenLines(reportCsv, key)) {
        if (!written.sealed) {
            // An unsealed line's row number and kept file are only defaults, so neither the
            // catalogue nor a file is touched for it.
            lines.push_back({lineResult(written, UndoOutcome::Skipped, std::string(changedLineText)), {}});
            continue;
        }
        try {
            // undoOne takes only a view of this text, so it has to live until that call returns.
            std::string kept;
            if (written.previous == PreviousPicture::Kept)
                kept = keptPictureText(keptFolder, written.keptFile, connection.packetLimit());
            lines.push_back(undoOne(connection, written, kept));
        } catch (const catalog::DatabaseError& error) {
            if (!connection.isConnected())
                throw; // the server is gone: what was undone so far stays undone, the rest is for a later run
            lines.push_back({lineResult(written, UndoOutcome::Failed, error.what()), {}});
        } catch (const KeptPictureRefused& refused) {
            // A kept picture that is refused fails before undoOne is called, so its row stays as
            // it was.
            lines.push_back({lineResult(written, UndoOutcome::Failed, refused.what()), {}});
        } catch (const std::system_error& error) {
            // Takes in std::filesystem::filesystem_error too, which derives from
            // std::system_error.
            lines.push_back({lineResult(written, UndoOutcome::Failed, error.what()), {}});
        }
    }
    nameLaterImports(lines, runs, reportCsv, key);
    std::vector<UndoResult> results;
    results.reserve(lines.size());
    // One result for each written line, in the report's order, whatever its outcome.
    for (LineUndone& line : lines)
        results.push_back(std::move(line.result));
    return results;
}

std::vector<UndoResult> undoImport(catalog::Connection& connection, const fs::path& reportCsv) {
    return undoImport(connection, reportCsv, importRunsFolder());
}

} // namespace quelmora::import
