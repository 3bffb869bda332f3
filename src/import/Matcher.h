#pragma once

#include "import/ProductKeys.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelmora::import {

// How a file's name found its product, in the order the ways are tried.
enum class MatchWay {
    Barcode,      // the name is a valid GTIN equal to the product's ean13
    Reference,    // the name is the product's Referencia, case aside
    Code,         // the name is digits that equal the product's codprod
    PhotoBarcode, // the name found none, and a barcode read in the picture equals the product's ean13
};

enum class MatchOutcome {
    Matched,
    NoProduct,
    SeveralProducts, // never guessed: the candidates are listed
    Duplicate,       // matched a product that a file earlier by name also matched
    Conflict,        // the name found one product, while the picture shows another product's barcode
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
    // Conflict: the product whose barcode the picture shows.
    std::optional<Candidate> photoShows;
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

    // The products whose barcode is one of `numbers` (GTIN-14, as read in a picture), each once, in the order
    // of their codes.
    std::vector<Candidate> withBarcodes(const std::vector<std::string>& numbers) const;

    const std::vector<ProductKeys>& products() const noexcept { return m_products; }

private:
    std::vector<Candidate> candidatesOf(std::string_view foldedStem) const;

    std::vector<ProductKeys> m_products;
    std::unordered_multimap<std::string, std::size_t> m_byBarcode;   // by GTIN-14
    std::unordered_multimap<std::string, std::size_t> m_byReference; // by trimmed upper-case reference
    std::unordered_map<int, std::size_t> m_byCode;
};

// What a file is matched by: its name, and the product numbers (GTIN-14) of the barcodes its picture shows.
struct FileToMatch {
    std::string name;
    std::vector<std::string> photoNumbers;
};

// The matches of `files`, in that order. A name that finds no product lets the picture's barcodes find it:
// one product is a match, more are never guessed. A name that finds one product while the picture shows
// another product's barcode is a conflict. Where files match the same product, a file matched by its name
// keeps it before one matched by its picture, and among those the first by the bytes of its name (the first
// given, among equal names); the others are duplicates.
std::vector<FileMatch> matchFiles(const Matcher& matcher, const std::vector<FileToMatch>& files);

} // namespace quelmora::import
