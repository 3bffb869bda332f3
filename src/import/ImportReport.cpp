/*
 * Turns a plan and the result of its run into the user's Portuguese texts: the counts, the note on
 * each file and the sealed CSV. Plan rows and run results are paired by index, so result.files
 * must hold an entry for each plan row, and at() throws when one is lacking. reportCsv fills each
 * line through the same statusNote, matchText and previousText that other callers can use, then
 * seals it with the key it is given; writeReportCsv supplies the user's key and saves the text.
 */
#include "import/ImportReport.h"

#include "barcode/Gtin.h"
#include "images/FileFormat.h"
#include "import/Csv.h"
#include "import/EncodedPicture.h"
#include "import/PrivateFiles.h"
#include "import/ReportText.h"

#include <array>

namespace quelmora::import {
namespace {

// Indexed by the value of PreviousPicture, so the order must stay that of its enumerators: NoRow,
// Null, Empty, Kept.
constexpr std::array<std::string_view, 4> previousTexts{"sem linha", "nulo", "vazio", "guardada"};

std::string joinedCodes(const std::vector<Candidate>& candidates) {
    std::string codes;
    for (const Candidate& candidate : candidates)
        codes += (codes.empty() ? "" : ", ") + std::to_string(candidate.code);
    return codes;
}

// "a foto mostra o código de barras 7891234567895, do produto 1234 – SHAMPOO X"
std::string conflictNote(const Plan& plan, const PlanRow& row) {
    // Needs photoShows to be set; ownStatusNote comes here for Conflict rows only.
    const int shownCode = row.match.photoShows->code;
    const auto product = plan.products.find(shownCode);
    std::string digits;
    // A photo may show several barcodes, so only one that matches the shown product's own barcode
    // is quoted; when more than one does, the last is kept.
    for (const barcode::ProductBarcode& shown : row.photo.barcodes)
        if (product != plan.products.end() && barcode::isProductNumber(shown, product->second.barcode))
            digits = shown.digits;
    const auto description = plan.descriptions.find(shownCode);
    return "a foto mostra o código de barras " + digits + ", do produto " + std::to_string(shownCode) +
           (description == plan.descriptions.end() ? "" : " – " + description->second);
}

// What the status itself says of the file.
std::string ownStatusNote(const Plan& plan, const PlanRow& row) {
    switch (row.status) {
    case RowStatus::SeveralProducts:
        return "produtos " + joinedCodes(row.match.candidates);
    case RowStatus::Conflict:
        return conflictNote(plan, row);
    case RowStatus::Duplicate:
        // keptFile is here an index into plan.rows, unlike FileResult::keptFile, which is a path.
        // Only the file name is shown, without its folder.
        return "o produto fica com " + plan.rows.at(row.match.keptFile).file.path.filename().string();
    case RowStatus::TooLarge:
        return tooLargeText(row.file.size, plan.packetLimit);
    case RowStatus::Unreadable:
        return row.file.systemMessage;
    default:
        // The other statuses have nothing to add about the file itself, so the only note left is
        // the coming conversion.
        if (row.file.kind == FileKind::Convertible)
            return std::string(images::fileFormatName(row.file.format)) + ": " + std::string(convertedText);
        return {};
    }
}

} // namespace

std::string_view previousText(PreviousPicture previous) {
    return previousTexts.at(static_cast<std::size_t>(previous));
}

// Puts the status's own note first and the photo's note after it; the "; " appears only when both
// have text.
std::string statusNote(const Plan& plan, const PlanRow& row) {
    std::string note = ownStatusNote(plan, row);
    if (!row.photo.note.empty())
        note += (note.empty() ? "" : "; ") + row.photo.note;
    return note;
}

// The first candidate's way speaks for all of them, so a file with several candidates still gets
// one text.
std::string matchText(const PlanRow& row) {
    if (row.match.candidates.empty())
        return {};
    std::string text(reportText(row.match.candidates.front().way));
    if (row.match.throughCopySuffix)
        text += " (" + std::string(throughCopySuffixText) + ")";
    return text;
}

ReportSummary summarize(const Plan& plan, const RunResult& result) {
    ReportSummary summary;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        // The planned action is needed only for NotWritten, which by itself does not tell a file
        // left out on purpose from one the run never reached.
        const Action action = plan.actionOf(plan.rows[i]);
        switch (result.files.at(i).outcome) {
        case FileOutcome::Stored:
            ++summary.stored;
            break;
        case FileOutcome::Replaced:
            ++summary.replaced;
            break;
        case FileOutcome::Skipped:
            ++summary.skipped;
            break;
        case FileOutcome::Failed:
        case FileOutcome::Unknown:
            ++summary.failed;
            break;
        case FileOutcome::NotWritten:
            // With five rows, one planned as Skip, and a run that ends after storing two, the
            // counts are stored 2, skipped 1 and notDone 2.
            ++(action == Action::Store || action == Action::Replace ? summary.notDone : summary.skipped);
            break;
        }
    }
    return summary;
}

std::string summaryText(const ReportSummary& summary) {
    std::string text = std::to_string(summary.stored) + " gravadas, " + std::to_string(summary.replaced) +
                       " substituídas, " + std::to_string(summary.skipped) + " ignoradas, " +
                       std::to_string(summary.failed) + " com falha";
    if (summary.notDone > 0)
        text += ", " + std::to_string(summary.notDone) + " não chegaram a ser gravadas";
    return text;
}

std::string reportCsv(const Plan& plan, const RunResult& result, const ReportKey& key) {
    using namespace reportColumn;
    // Only position ties these names to the cells built below, so a column added or moved here
    // must be added or moved there too.
    const std::vector<std::string> header{
        std::string(file),       std::string(product),  std::string(description), std::string(match),
        std::string(status),     std::string(action),   std::string(outcome),     std::string(message),
        std::string(pictureRow), std::string(previous), std::string(keptFile),    std::string(digest)};
    // The seal column goes into a copy, because lineSeal below takes the header without it,
    // matching the cells it is given.
    std::vector<std::string> sealedHeader = header;
    sealedHeader.emplace_back(seal);
    std::string csv = csvLine(sealedHeader);
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        const FileResult& written = result.files.at(i);
        const ProductKeys* found = plan.productOf(row);
        // The row number, previous state and digest are filled in only for a picture that was
        // written. Without this test a file never written would read "sem linha", since FileResult
        // starts with NoRow.
        const bool wrote = written.outcome == FileOutcome::Stored || written.outcome == FileOutcome::Replaced;
        // What happened in the run takes the place of what the plan said; statusNote is used only
        // when the run left no message.
        std::string note = written.message.empty() ? statusNote(plan, row) : written.message;
        std::vector<std::string> cells{row.file.path.string(),
                                       found ? std::to_string(found->code) : std::string(),
                                       std::string(plan.descriptionOf(row)),
                                       matchText(row),
                                       std::string(reportText(row.status)),
                                       std::string(reportText(plan.actionOf(row))),
                                       std::string(reportText(written.outcome)),
                                       std::move(note),
                                       wrote ? std::to_string(written.pictureRow) : std::string(),
                                       wrote ? std::string(previousText(written.previous)) : std::string(),
                                       written.keptFile.string(),
                                       wrote ? written.digest : std::string()};
        // The seal is computed before it joins the cells and so covers the twelve before it. A
        // cell appended after this point would not be covered.
        cells.push_back(lineSeal(key, header, cells));
        csv += csvLine(cells);
    }
    return csv;
}

void writeReportCsv(const std::filesystem::path& file, const Plan& plan, const RunResult& result) {
    // The whole text, key included, is made before writePrivateFile is called, so a key that
    // cannot be had leaves an earlier report as it was.
    writePrivateFile(file, reportCsv(plan, result, userReportKey()), FileCreation::Replace,
                     "não foi possível gravar o relatório " + file.string());
}

} // namespace quelmora::import
