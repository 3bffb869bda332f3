/*
 * Builds the import plan: one row per scanned file, with its match, its status and whether it is
 * ticked, and the rules that turn these into an action. makePlan() reads the product keys,
 * searches the pictures for barcodes, matches, loads more about the matched products, and then
 * settles the statuses; planFromKeys() does the matching and settling from data already at hand.
 * matchedPlan() gives each row a first status, which settleStatuses() replaces for the files that
 * took part in matching. The plan keeps only the products its rows refer to, keyed by code.
 */
#include "import/Plan.h"

#include "barcode/Gtin.h"
#include "catalog/Connection.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/Result.h"
#include "images/Base64.h"
#include "import/ProductKeysReader.h"

#include <algorithm>

namespace quelmora::import {
namespace {

// A picture stored as it is must fit the server's packet limit; one converted first is measured once it is
// converted, just before it is written.
bool isCandidateForMatching(const ScanEntry& file, std::uint64_t packetLimit) {
    // Base64 turns 3 bytes into 4 characters, so a file of 3,000,000 bytes needs about 4,000,000
    // and can exceed a limit that its own size fits.
    return file.kind == FileKind::Convertible ||
           (isPicture(file.kind) && images::encodedLength(file.size) <= packetLimit);
}

// The status a row has until it is matched. For a JPEG or BMP, TooLarge lasts only if the file
// failed isCandidateForMatching(); a convertible file passes that test, so its TooLarge is always
// replaced.
RowStatus statusOfUnmatched(const ScanEntry& file) {
    switch (file.kind) {
    case FileKind::Jpeg:
    case FileKind::Bmp:
    case FileKind::Convertible:
        return RowStatus::TooLarge;
    case FileKind::NotAPicture:
        return RowStatus::NotAPicture;
    case FileKind::Empty:
        return RowStatus::Empty;
    case FileKind::Unreadable:
        break;
    }
    return RowStatus::Unreadable;
}

// The rows of `files` with what their pictures show, the pictures among them matched against `products`;
// the matched products, and those whose barcode a picture shows against its name, are kept in the plan.
Plan matchedPlan(std::vector<ProductKeys> products, std::vector<ScanEntry> files, std::uint64_t packetLimit,
                 std::vector<barcode::BarcodeReading> photos) {
    Plan plan;
    plan.packetLimit = packetLimit;
    const Matcher matcher(std::move(products));
    plan.rows.resize(files.size());
    std::vector<std::size_t> pictures;
    std::vector<FileToMatch> toMatch;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlanRow& row = plan.rows[i];
        row.file = std::move(files[i]);
        row.status = statusOfUnmatched(row.file);
        // photos may be empty, when no search was made; the rows then keep an empty reading and
        // are matched by name alone.
        if (i < photos.size())
            row.photo = std::move(photos[i]);
        if (isCandidateForMatching(row.file, packetLimit)) {
            // pictures and toMatch grow together: entry p of both, and of the matches below,
            // belongs to row pictures[p].
            pictures.push_back(i);
            toMatch.push_back({row.file.path.filename().string(), numbersShown(row.photo)});
        }
    }
    std::vector<FileMatch> matches = matchFiles(matcher, toMatch);
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        PlanRow& row = plan.rows[pictures[p]];
        row.match = std::move(matches[p]);
        // matchFiles() counts among the pictures, the plan among all rows. With a text file in row
        // 0 and pictures in rows 1 and 2, pictures is {1, 2} and a keptFile of 0 becomes 1.
        if (row.match.outcome == MatchOutcome::Duplicate)
            row.match.keptFile = pictures[row.match.keptFile];
        // Candidates hold positions in the matcher's list, which ends with this function, so the
        // products are copied into the plan. A code already there is left as it is.
        for (const Candidate& candidate : row.match.candidates)
            plan.products.emplace(candidate.code, matcher.products()[candidate.product]);
        if (row.match.photoShows)
            plan.products.emplace(row.match.photoShows->code,
                                  matcher.products()[row.match.photoShows->product]);
    }
    return plan;
}

// product may be null for a file without candidates; the switch returns for those before it is
// used. A matched file has one candidate, whose product matchedPlan() has put in the plan.
RowStatus statusOfPicture(const PlanRow& row, const ProductKeys* product) {
    switch (row.match.outcome) {
    case MatchOutcome::NoProduct:
        return RowStatus::NoProduct;
    case MatchOutcome::SeveralProducts:
        return RowStatus::SeveralProducts;
    case MatchOutcome::Duplicate:
        return RowStatus::Duplicate;
    case MatchOutcome::Conflict:
        return RowStatus::Conflict;
    case MatchOutcome::Matched:
        break;
    }
    // The order sets which status shows when several apply: an excluded product that is also off
    // line and has a picture is Excluded.
    if (product->excluded)
        return RowStatus::Excluded;
    if (product->offLine)
        return RowStatus::OffLine;
    return product->hasPicture ? RowStatus::HasPicture : RowStatus::Ready;
}

// Sets each picture's status from its match and its product, and ticks the files to be written.
void settleStatuses(Plan& plan) {
    for (PlanRow& row : plan.rows) {
        // Files that were not matched keep the status from statusOfUnmatched().
        if (!isCandidateForMatching(row.file, plan.packetLimit))
            continue;
        const auto found = row.match.candidates.empty()
                               ? plan.products.end()
                               : plan.products.find(row.match.candidates.front().code);
        row.status = statusOfPicture(row, found == plan.products.end() ? nullptr : &found->second);
        // A conflict is left for the user to look at: ticked, it is written like any match of its name.
        row.ticked = row.status == RowStatus::Ready || row.status == RowStatus::HasPicture;
    }
}

} // namespace

// Wider than what is ticked at first: conflicts, excluded and off-line products start unticked,
// but can be written once the user ticks them.
bool isImportable(RowStatus status) {
    return status == RowStatus::Ready || status == RowStatus::HasPicture || status == RowStatus::Conflict ||
           status == RowStatus::Excluded || status == RowStatus::OffLine;
}

const ProductKeys* Plan::productOf(const PlanRow& row) const {
    // These three outcomes have exactly one candidate. With several there is no single product to
    // give, and with none front() would have nothing to return.
    if (row.match.outcome != MatchOutcome::Matched && row.match.outcome != MatchOutcome::Duplicate &&
        row.match.outcome != MatchOutcome::Conflict)
        return nullptr;
    const auto found = products.find(row.match.candidates.front().code);
    return found == products.end() ? nullptr : &found->second;
}

// The view points into the plan's descriptions, so it must not outlive the plan. A missing product
// or description gives an empty view.
std::string_view Plan::descriptionOf(const PlanRow& row) const {
    const ProductKeys* product = productOf(row);
    if (!product)
        return {};
    const auto found = descriptions.find(product->code);
    return found == descriptions.end() ? std::string_view() : std::string_view(found->second);
}

Action Plan::actionOf(const PlanRow& row) const {
    if (!isImportable(row.status))
        return Action::None;
    if (!row.ticked)
        return Action::Skip;
    // productOf() is not null here: the importable statuses are given to rows with one candidate,
    // whose product is in the plan.
    if (!productOf(row)->hasPicture)
        return Action::Store;
    // The row's own choice goes before the plan's: with replaceExisting false and replace set to
    // true, the picture is replaced; with replace unset, it is skipped.
    return row.replace.value_or(replaceExisting) ? Action::Replace : Action::Skip;
}

std::array<std::size_t, rowStatusCount> countByStatus(const Plan& plan) {
    std::array<std::size_t, rowStatusCount> counts{};
    // The status serves as the index, so rowStatusCount must cover each RowStatus; at() throws for
    // one beyond it.
    for (const PlanRow& row : plan.rows)
        ++counts.at(static_cast<std::size_t>(row.status));
    return counts;
}

// hasPicture is taken from the given keys as it stands, so the caller must have set it for Ready
// and HasPicture to come out right.
Plan planFromKeys(std::vector<ProductKeys> products, std::vector<ScanEntry> files, std::uint64_t packetLimit,
                  std::vector<barcode::BarcodeReading> photos) {
    Plan plan = matchedPlan(std::move(products), std::move(files), packetLimit, std::move(photos));
    settleStatuses(plan);
    return plan;
}

Plan makePlan(catalog::Connection& connection, std::vector<ScanEntry> files, const PhotoReading& photos) {
    const std::uint64_t packetLimit = connection.packetLimit();
    std::vector<ProductKeys> products = readProductKeys(connection);
    std::vector<const ScanEntry*> toSearch;
    // The pointers refer to elements of files, which must not be moved or resized until the
    // readings are put in place below.
    for (const ScanEntry& file : files)
        if (isCandidateForMatching(file, packetLimit))
            toSearch.push_back(&file);
    std::vector<barcode::BarcodeReading> searched = readPhotoBarcodes(toSearch, photos);
    std::vector<barcode::BarcodeReading> shown(photos.search ? files.size() : 0);
    // Readings come back in the order of toSearch and are moved to the places of their files: if
    // files 0 and 2 of three were searched, searched[1] goes to shown[2] and shown[1] stays empty.
    for (std::size_t i = 0; i < toSearch.size() && photos.search; ++i)
        shown[static_cast<std::size_t>(toSearch[i] - files.data())] = std::move(searched[i]);
    Plan plan = matchedPlan(std::move(products), std::move(files), packetLimit, std::move(shown));
    std::vector<ProductKeys*> found;
    std::vector<int> codes;
    for (auto& [code, product] : plan.products) {
        // Pointers to the plan's own entries, so what readPictureTexts() sets lands in the plan.
        // It has to run before settleStatuses(), which reads hasPicture.
        found.push_back(&product);
        codes.push_back(code);
    }
    readPictureTexts(connection, found);
    settleStatuses(plan);
    // Without matched products there are no codes to ask for, and the plan is complete.
    if (codes.empty())
        return plan;
    const std::optional<catalog::Result> described =
        catalog::runStatement(connection, catalog::productDescriptions(codes).text());
    for (std::size_t row = 0; described && row < described->rows.rowCount(); ++row) {
        const auto code = described->rows.cell(row, 0);
        const auto description = described->rows.cell(row, 1);
        plan.descriptions.emplace(std::stoi(std::string(code.value_or("0"))),
                                  std::string(description.value_or("")));
    }
    return plan;
}

} // namespace quelmora::import
