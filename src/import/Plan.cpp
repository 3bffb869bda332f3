#include "import/Plan.h"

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
    return file.kind == FileKind::Convertible ||
           (isPicture(file.kind) && images::encodedLength(file.size) <= packetLimit);
}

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

// The rows of `files`, the pictures among them matched against `products`; the matched products are kept
// in the plan.
Plan matchedPlan(std::vector<ProductKeys> products, std::vector<ScanEntry> files, std::uint64_t packetLimit) {
    Plan plan;
    plan.packetLimit = packetLimit;
    const Matcher matcher(std::move(products));
    std::vector<std::size_t> pictures;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (isCandidateForMatching(files[i], packetLimit)) {
            pictures.push_back(i);
            names.push_back(files[i].path.filename().string());
        }
    }
    std::vector<FileMatch> matches = matchFiles(matcher, names);
    plan.rows.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        plan.rows[i].file = std::move(files[i]);
        plan.rows[i].status = statusOfUnmatched(plan.rows[i].file);
    }
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        PlanRow& row = plan.rows[pictures[p]];
        row.match = std::move(matches[p]);
        if (row.match.outcome == MatchOutcome::Duplicate)
            row.match.keptFile = pictures[row.match.keptFile];
        for (const Candidate& candidate : row.match.candidates)
            plan.products.emplace(candidate.code, matcher.products()[candidate.product]);
    }
    return plan;
}

RowStatus statusOfPicture(const PlanRow& row, const ProductKeys* product) {
    switch (row.match.outcome) {
    case MatchOutcome::NoProduct:
        return RowStatus::NoProduct;
    case MatchOutcome::SeveralProducts:
        return RowStatus::SeveralProducts;
    case MatchOutcome::Duplicate:
        return RowStatus::Duplicate;
    case MatchOutcome::Matched:
        break;
    }
    if (product->excluded)
        return RowStatus::Excluded;
    if (product->offLine)
        return RowStatus::OffLine;
    return product->hasPicture ? RowStatus::HasPicture : RowStatus::Ready;
}

// Sets each picture's status from its match and its product, and ticks the files to be written.
void settleStatuses(Plan& plan) {
    for (PlanRow& row : plan.rows) {
        if (!isCandidateForMatching(row.file, plan.packetLimit))
            continue;
        const auto found = row.match.candidates.empty()
                               ? plan.products.end()
                               : plan.products.find(row.match.candidates.front().code);
        row.status = statusOfPicture(row, found == plan.products.end() ? nullptr : &found->second);
        row.ticked = row.status == RowStatus::Ready || row.status == RowStatus::HasPicture;
    }
}

} // namespace

bool isImportable(RowStatus status) {
    return status == RowStatus::Ready || status == RowStatus::HasPicture || status == RowStatus::Excluded ||
           status == RowStatus::OffLine;
}

const ProductKeys* Plan::productOf(const PlanRow& row) const {
    if (row.match.outcome != MatchOutcome::Matched && row.match.outcome != MatchOutcome::Duplicate)
        return nullptr;
    const auto found = products.find(row.match.candidates.front().code);
    return found == products.end() ? nullptr : &found->second;
}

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
    if (!productOf(row)->hasPicture)
        return Action::Store;
    return row.replace.value_or(replaceExisting) ? Action::Replace : Action::Skip;
}

std::array<std::size_t, rowStatusCount> countByStatus(const Plan& plan) {
    std::array<std::size_t, rowStatusCount> counts{};
    for (const PlanRow& row : plan.rows)
        ++counts.at(static_cast<std::size_t>(row.status));
    return counts;
}

Plan planFromKeys(std::vector<ProductKeys> products, std::vector<ScanEntry> files,
                  std::uint64_t packetLimit) {
    Plan plan = matchedPlan(std::move(products), std::move(files), packetLimit);
    settleStatuses(plan);
    return plan;
}

Plan makePlan(catalog::Connection& connection, std::vector<ScanEntry> files) {
    const std::uint64_t packetLimit = connection.packetLimit();
    Plan plan = matchedPlan(readProductKeys(connection), std::move(files), packetLimit);
    std::vector<ProductKeys*> found;
    std::vector<int> codes;
    for (auto& [code, product] : plan.products) {
        found.push_back(&product);
        codes.push_back(code);
    }
    readPictureTexts(connection, found);
    settleStatuses(plan);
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
