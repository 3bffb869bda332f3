#pragma once

#include "import/ProductKeys.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelmora::import {

// How a file's name found its product, in the order the ways are tried.
enum class MatchWay {
    Barcode,   // the name is a valid GTIN equal to the product's ean13
    Reference, // the name is the product's Referencia, case aside
    Code,      // the name is digits that equal the product's codprod
};

enum class MatchOutcome {
    Matched,
    NoProduct,
    SeveralProducts, // never guessed: the candidates are listed
    Duplicate,       // matched a product that a file earlier by name also matched
};

struct Candidate {
    std::size_t product; // index into the matcher's products
    int code;
    MatchWay way;
};

struct FileMatch {
    MatchOutcome outcome = MatchOutcome::NoProduct;
    // Matched only once a copy suffix was taken off the name.
    bool throughCopySuffix = false;
    // Matched and Duplicate: the one product; SeveralProducts: every product, in the order of their codes.
    std::vector<Candidate> candidates;
    // Duplicate: the index of the file that keeps the product.
    std::size_t keptFile = 0;
};

// Matches picture file names to products by barcode, reference and code. Built once from every product's
// keys; each match is a few hash lookups.
class Matcher {
public:
    explicit Matcher(std::vector<ProductKeys> products);

    // The product of the file named `fileName` (a name, not a path). The name's last extension is dropped,
    // blanks around the rest are trimmed, and case does not count. A code may carry leading zeros ("00101"
    // is product 101), as spreadsheets and exports pad them.
    FileMatch match(std::string_view fileName) const;

    const std::vector<ProductKeys>& products() const noexcept { return m_products; }

private:
    std::vector<Candidate> candidatesOf(std::string_view foldedStem) const;

    std::vector<ProductKeys> m_products;
    std::unordered_multimap<std::string, std::size_t> m_byBarcode;   // by GTIN-14
    std::unordered_multimap<std::string, std::size_t> m_byReference; // by trimmed upper-case reference
    std::unordered_map<int, std::size_t> m_byCode;
};

// The matches of the files named `fileNames`, in that order. Where files match the same product, the first
// by the bytes of its name keeps it (the first given, among equal names) and the others are duplicates.
std::vector<FileMatch> matchFiles(const Matcher& matcher, const std::vector<std::string>& fileNames);

} // namespace quelmora::import
