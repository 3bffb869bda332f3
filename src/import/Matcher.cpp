/*
 * Turns a picture's file name, and the barcodes seen in the picture, into the product they belong
 * to. The constructor builds three hash indexes of positions in m_products, and match() looks the
 * cleaned name up in them, trying again without a copy suffix when the full name finds nothing.
 * matchFiles() runs that for each file, lets settleByPicture() fill a gap or raise a conflict, and
 * then settles which file keeps a product that several matched. Index keys and looked-up names
 * must be folded the same way, or equal texts would miss each other.
 */
#include "import/Matcher.h"

#include "barcode/Gtin.h"
#include "config/PlainText.h"
#include "import/CopySuffix.h"
#include "import/TextFold.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace quelmora::import {
namespace {

using config::isAllDigits;
using config::trimmed;

// The name without its last extension.
std::string_view stemOf(std::string_view fileName) {
    // Only the last dot cuts: "a.b.jpg" gives "a.b", a name without a dot is kept whole, and
    // ".jpg" gives an empty stem.
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::optional<int> codeOf(std::string_view digits) {
    if (!isAllDigits(digits))
        return std::nullopt;
    // Leading zeros are read past: "00101" is 101.
    int code = 0;
    // A number too large for an int, such as the 13 digits of a barcode, ends in an error here and
    // so is no code rather than a wrapped one.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return code;
}

// Sorting by code puts the entries of one product side by side, which std::unique needs. The sort
// must be stable: with 7 by barcode, 3 by reference and 7 by code, it gives 3, 7 by barcode, 7 by
// code, and the last one is dropped.
void keepEachProductOnce(std::vector<Candidate>& candidates) {
    // One product found in more than one way counts once, by the first way tried.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.code < b.code; });
    candidates.erase(
        std::unique(candidates.begin(), candidates.end(),
                    [](const Candidate& a, const Candidate& b) { return a.product == b.product; }),
        candidates.end());
}

// The match of a file by what its name found and what its picture shows.
void settleByPicture(FileMatch& match, std::vector<Candidate> shown) {
    // A name that found nothing takes over the picture's products and is done, since there is no
    // named product for them to contradict.
    if (match.outcome == MatchOutcome::NoProduct && !shown.empty()) {
        match.candidates = std::move(shown);
        match.outcome = match.candidates.size() == 1 ? MatchOutcome::Matched : MatchOutcome::SeveralProducts;
        return;
    }
    // A name that found several products stays that way even if the picture shows just one of
    // them.
    if (match.outcome != MatchOutcome::Matched)
        return;
    const int named = match.candidates.front().code;
    // One foreign barcode is enough: a name that found 101 with a picture showing 101 and 205 is a
    // conflict with 205, while a picture showing just 101, or nothing, leaves the match alone.
    const auto other = std::find_if(shown.begin(), shown.end(),
                                    [named](const Candidate& candidate) { return candidate.code != named; });
    if (other != shown.end()) {
        match.outcome = MatchOutcome::Conflict;
        match.photoShows = *other;
    }
}

void addCandidates(const std::unordered_multimap<std::string, std::size_t>& index, const std::string& key,
                   MatchWay way, const std::vector<ProductKeys>& products,
                   std::vector<Candidate>& candidates) {
    // Products may share a barcode or a reference, so each one under the key becomes a candidate
    // and the caller sees the ambiguity.
    const auto [first, last] = index.equal_range(key);
    for (auto it = first; it != last; ++it)
        candidates.push_back({it->second, products[it->second].code, way});
}

} // namespace

Matcher::Matcher(std::vector<ProductKeys> products)
    : m_products(std::move(products)) {
    m_byBarcode.reserve(m_products.size());
    m_byReference.reserve(m_products.size());
    m_byCode.reserve(m_products.size());
    // The indexes hold positions, not pointers, so they stay right when a Matcher is copied or
    // moved, as long as m_products is not reordered.
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        const ProductKeys& product = m_products[i];
        if (auto gtin = barcode::barcodeKey(product.barcode))
            m_byBarcode.emplace(std::move(*gtin), i);
        if (product.reference) {
            // A blank reference is left out, so that a file with an empty stem does not match the
            // products that have none.
            if (const std::string_view reference = trimmed(*product.reference); !reference.empty())
                m_byReference.emplace(foldedForComparison(reference), i);
        }
        // Unlike the two multimaps, this keeps the first product given for a code.
        m_byCode.emplace(product.code, i);
    }
}

// The three ways are all tried, even after one succeeds: if "101" is the reference of one product
// and the code of another, both are returned and the match is ambiguous. The order of the lookups
// decides which way a product found twice is reported with.
std::vector<Candidate> Matcher::candidatesOf(std::string_view foldedStem) const {
    std::vector<Candidate> candidates;
    if (const auto gtin = barcode::toGtin14(foldedStem))
        addCandidates(m_byBarcode, *gtin, MatchWay::Barcode, m_products, candidates);
    addCandidates(m_byReference, std::string(foldedStem), MatchWay::Reference, m_products, candidates);
    if (const auto code = codeOf(foldedStem)) {
        if (const auto found = m_byCode.find(*code); found != m_byCode.end())
            candidates.push_back({found->second, *code, MatchWay::Code});
    }
    keepEachProductOnce(candidates);
    return candidates;
}

std::vector<Candidate> Matcher::withBarcodes(const std::vector<std::string>& numbers) const {
    std::vector<Candidate> candidates;
    // The numbers are looked up as they are, so they must already be in the GTIN-14 form of the
    // index keys. Two numbers of one product leave one candidate.
    for (const std::string& number : numbers)
        addCandidates(m_byBarcode, number, MatchWay::PhotoBarcode, m_products, candidates);
    keepEachProductOnce(candidates);
    return candidates;
}

FileMatch Matcher::match(std::string_view fileName) const {
    const std::string stem = foldedForComparison(trimmed(stemOf(fileName)));
    FileMatch result;
    result.candidates = candidatesOf(stem);
    // The full name goes first, so a reference that itself ends like a copy suffix is still found
    // as written.
    if (result.candidates.empty()) {
        if (const auto original = withoutCopySuffix(stem)) {
            result.candidates = candidatesOf(*original);
            result.throughCopySuffix = !result.candidates.empty();
        }
    }
    result.outcome = result.candidates.empty()       ? MatchOutcome::NoProduct
                     : result.candidates.size() == 1 ? MatchOutcome::Matched
                                                     : MatchOutcome::SeveralProducts;
    return result;
}

std::vector<FileMatch> matchFiles(const Matcher& matcher, const std::vector<FileToMatch>& files) {
    std::vector<FileMatch> matches;
    matches.reserve(files.size());
    for (const FileToMatch& file : files) {
        matches.push_back(matcher.match(file.name));
        // The picture is settled before duplicates are sought, because it can add a match or turn
        // one into a conflict.
        settleByPicture(matches.back(), matcher.withBarcodes(file.photoNumbers));
    }

    // Positions are sorted instead of the files, so that matches stays parallel to files and
    // keptFile can be an index into it.
    std::vector<std::size_t> byName(files.size());
    std::iota(byName.begin(), byName.end(), std::size_t{0});
    std::stable_sort(byName.begin(), byName.end(),
                     [&](std::size_t a, std::size_t b) { return files[a].name < files[b].name; });
    std::unordered_map<std::size_t, std::size_t> keeperOfProduct;
    // Names claim products in the first pass, pictures in the second. If file 0 found product 5 by
    // picture and file 1 found it by name, file 1 keeps it and file 0 becomes a duplicate with
    // keptFile 1. Conflicts and ambiguous names are passed over and claim nothing.
    for (const bool byPicture : {false, true}) {
        for (const std::size_t file : byName) {
            FileMatch& match = matches[file];
            if (match.outcome != MatchOutcome::Matched ||
                (match.candidates.front().way == MatchWay::PhotoBarcode) != byPicture)
                continue;
            // emplace leaves an existing entry as it is, so keeper points at the file that claimed
            // the product earlier.
            const auto [keeper, isFirst] = keeperOfProduct.emplace(match.candidates.front().product, file);
            if (!isFirst) {
                match.outcome = MatchOutcome::Duplicate;
                match.keptFile = keeper->second;
            }
        }
    }
    return matches;
}

} // namespace quelmora::import
