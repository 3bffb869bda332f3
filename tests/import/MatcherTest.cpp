#include "import/Matcher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmora::import;

namespace {

ProductKeys product(int code, std::optional<std::string> reference, std::optional<std::string> barcode) {
    return {.code = code, .reference = std::move(reference), .barcode = std::move(barcode)};
}

// A small catalogue with every kind of key the matching must tell apart.
std::vector<ProductKeys> catalogue() {
    std::vector<ProductKeys> products{
        product(101, "SAB-250", "7891234001016"),
        product(102, "SHA-400", " 0036000291452 "),  // UPC-A stored as EAN-13, with blanks around
        product(103, "con-300", "7891234001031"),    // reference in lower case; check digit wrong
        product(104, "7891234001023", std::nullopt), // reference that is product 105's barcode
        product(105, "BAT-VM", "7891234001023"),
        product(106, "KIT-01", std::nullopt), // 106 and 107 share a reference
        product(107, "kit-01 ", std::nullopt),
        product(108, "EXC-A", ""),
        product(109, "FDL-A", "   "),
        product(110, std::nullopt, std::nullopt),
        product(112, "\xC3\x81GUA-100", "96385074"), // ÁGUA-100; an EAN-8
        product(114, "114", std::nullopt),           // its reference is its code
        product(20200810, std::nullopt, "20200817"), // a code and an EAN-8 that look like a date
    };
    products[0].hasPicture = true;
    products[7].excluded = true;
    products[8].offLine = true;
    return products;
}

// Files known by their names only, their pictures not searched.
std::vector<FileToMatch> named(const std::vector<std::string>& names) {
    std::vector<FileToMatch> files;
    for (const std::string& name : names)
        files.push_back({name, {}});
    return files;
}

struct MatchCase {
    const char* fileName;
    MatchOutcome outcome;
    std::vector<std::pair<int, MatchWay>> candidates; // code and way
    bool throughCopySuffix = false;
};

using enum MatchOutcome;
using enum MatchWay;

const MatchCase matchCases[] = {
    {"7891234001016.jpg", Matched, {{101, Barcode}}},
    {"07891234001016.JPG", Matched, {{101, Barcode}}}, // GTIN-14 with a leading zero
    {"036000291452.jpg", Matched, {{102, Barcode}}},   // UPC-A of a stored EAN-13
    {"00036000291452.bmp", Matched, {{102, Barcode}}}, // and its GTIN-14
    {"96385074.jpg", Matched, {{112, Barcode}}},       // EAN-8
    {"00000096385074.jpg", Matched, {{112, Barcode}}},
    {"7891234001031.jpg", NoProduct, {}},       // the stored barcode's check digit is wrong
    {"7891234001017.jpg", NoProduct, {}},       // the file name's check digit is wrong
    {"IMG_20200810_111707.jpg", NoProduct, {}}, // camera names
    {"20200810_111707.jpg", NoProduct, {}},
    {"20200810111707.jpg", NoProduct, {}},
    {"20200817.jpg", Matched, {{20200810, Barcode}}},
    {"20200810.jpg", Matched, {{20200810, Code}}},
    {"sab-250.jpg", Matched, {{101, Reference}}},
    {" Sab-250 .jpeg", Matched, {{101, Reference}}},
    {"CON-300.bmp", Matched, {{103, Reference}}},
    {"\xC3\xA1gua-100.jpg", Matched, {{112, Reference}}}, // água-100
    {"AGUA-100.jpg", Matched, {{112, Reference}}},        // accents count as little as the server's collation
    {"Agu\xC3\xA3-100.jpg", Matched, {{112, Reference}}}, // Aguã-100
    {"A\xCC\x81GUA-100.jpg", Matched, {{112, Reference}}}, // Á written as A and a combining accent
    {"\xC3\x86GUA-100.jpg", NoProduct, {}},                // Æ is a letter of its own
    {"110.jpg", Matched, {{110, Code}}},
    {"000110.jpg", Matched, {{110, Code}}},
    {"110", Matched, {{110, Code}}},
    {"111.jpg", NoProduct, {}},
    {"114.jpg", Matched, {{114, Reference}}}, // one product found two ways is one match
    {"SAB-250 (2).jpg", Matched, {{101, Reference}}, true},
    {"7891234001016_2.jpg", Matched, {{101, Barcode}}, true},
    {"110 - C\xC3\xB3pia.jpg", Matched, {{110, Code}}, true}, // 110 - Cópia
    {"sha-400 - copia (3).jpg", Matched, {{102, Reference}}, true},
    {"SAB-250 copy.jpg", Matched, {{101, Reference}}, true},
    {"SAB-250 (100).jpg", NoProduct, {}},
    {"7891234001023.jpg", SeveralProducts, {{104, Reference}, {105, Barcode}}},
    {"Kit-01.jpg", SeveralProducts, {{106, Reference}, {107, Reference}}},
    {"kit-01 (2).jpg", SeveralProducts, {{106, Reference}, {107, Reference}}, true},
    {"foto da loja.jpg", NoProduct, {}},
};

TEST(Matcher, FindsEachFilesProductByBarcodeReferenceOrCodeAndNeverGuesses) {
    const Matcher matcher(catalogue());
    for (const MatchCase& c : matchCases) {
        const FileMatch match = matcher.match(c.fileName);
        std::vector<std::pair<int, MatchWay>> candidates;
        for (const Candidate& candidate : match.candidates) {
            candidates.emplace_back(candidate.code, candidate.way);
            EXPECT_EQ(matcher.products()[candidate.product].code, candidate.code) << c.fileName;
        }
        EXPECT_EQ(match.outcome, c.outcome) << c.fileName;
        EXPECT_EQ(candidates, c.candidates) << c.fileName;
        EXPECT_EQ(match.throughCopySuffix, c.throughCopySuffix) << c.fileName;
    }
}

TEST(Matcher, TheFirstFileByNameKeepsAProductAndLaterOnesAreDuplicates) {
    const Matcher matcher(catalogue());
    const std::vector<std::string> names{"SAB-250.jpg", "7891234001016.jpg", "sab-250 (2).jpg", "110.jpg",
                                         "kit-01.jpg",  "Kit-01.jpg",        "nada.jpg"};
    const std::vector<FileMatch> matches = matchFiles(matcher, named(names));
    ASSERT_EQ(matches.size(), names.size());
    // "7891234001016.jpg" comes first by its bytes, before the reference in either case.
    EXPECT_EQ(matches[1].outcome, Matched);
    EXPECT_EQ(matches[0].outcome, Duplicate);
    EXPECT_EQ(matches[0].keptFile, 1u);
    EXPECT_EQ(matches[2].outcome, Duplicate);
    EXPECT_EQ(matches[2].keptFile, 1u);
    EXPECT_EQ(matches[2].candidates.front().code, 101);
    EXPECT_EQ(matches[3].outcome, Matched);
    // Files that found several products keep no product, so they are no one's duplicates.
    EXPECT_EQ(matches[4].outcome, SeveralProducts);
    EXPECT_EQ(matches[5].outcome, SeveralProducts);
    EXPECT_EQ(matches[6].outcome, NoProduct);
}

TEST(Matcher, EqualNamesInDifferentFoldersKeepTheFirstGiven) {
    const Matcher matcher(catalogue());
    const std::vector<FileMatch> matches = matchFiles(matcher, named({"110.jpg", "110.jpg"}));
    EXPECT_EQ(matches[0].outcome, Matched);
    EXPECT_EQ(matches[1].outcome, Duplicate);
    EXPECT_EQ(matches[1].keptFile, 0u);
}

// What a picture shows counts when its name finds nothing, and warns when its name finds another product.
struct PhotoCase {
    const char* fileName;
    std::vector<std::string> shown; // GTIN-14 numbers read in the picture
    MatchOutcome outcome;
    std::vector<std::pair<int, MatchWay>> candidates;
    std::optional<int> photoShows;
};

const PhotoCase photoCases[] = {
    {"IMG_4711.jpg", {"07891234001016"}, Matched, {{101, PhotoBarcode}}, std::nullopt},
    {"IMG_4712.jpg", {"00036000291452"}, Matched, {{102, PhotoBarcode}}, std::nullopt}, // stored with blanks
    {"IMG_4713.jpg",
     {"07891234001016", "00036000291452"},
     SeveralProducts,
     {{101, PhotoBarcode}, {102, PhotoBarcode}},
     std::nullopt},
    {"IMG_4714.jpg", {"07891234001016", "07891234001016"}, Matched, {{101, PhotoBarcode}}, std::nullopt},
    {"IMG_4715.jpg", {"04006381333931"}, NoProduct, {}, std::nullopt}, // no product has it
    {"IMG_4716.jpg", {"07891234001031"}, NoProduct, {}, std::nullopt}, // a stored barcode that is not valid
    {"SAB-250.jpg", {"07891234001016"}, Matched, {{101, Reference}}, std::nullopt}, // its own barcode
    {"SAB-250 (2).jpg", {"00036000291452"}, Conflict, {{101, Reference}}, 102},
    {"SAB-250 (3).jpg", {"07891234001016", "00036000291452"}, Conflict, {{101, Reference}}, 102},
    {"kit-01.jpg", {"07891234001016"}, SeveralProducts, {{106, Reference}, {107, Reference}}, std::nullopt},
};

TEST(Matcher, APicturesBarcodesMatchWhereTheNameCannotAndWarnWhereTheyDisagree) {
    const Matcher matcher(catalogue());
    for (const PhotoCase& c : photoCases) {
        const FileMatch match = matchFiles(matcher, {{c.fileName, c.shown}}).at(0);
        std::vector<std::pair<int, MatchWay>> candidates;
        for (const Candidate& candidate : match.candidates)
            candidates.emplace_back(candidate.code, candidate.way);
        EXPECT_EQ(match.outcome, c.outcome) << c.fileName;
        EXPECT_EQ(candidates, c.candidates) << c.fileName;
        EXPECT_EQ(match.photoShows ? std::optional<int>(match.photoShows->code) : std::nullopt, c.photoShows)
            << c.fileName;
    }
}

TEST(Matcher, AFileMatchedByNameKeepsItsProductBeforeOneMatchedByItsPicture) {
    const Matcher matcher(catalogue());
    // "IMG_1.jpg" comes first by its bytes, but a name is surer than a picture.
    const std::vector<FileMatch> matches = matchFiles(
        matcher, {{"IMG_1.jpg", {"07891234001016"}}, {"SAB-250.jpg", {}}, {"IMG_2.jpg", {"07891234001016"}}});
    EXPECT_EQ(matches[1].outcome, Matched);
    EXPECT_EQ(matches[0].outcome, Duplicate);
    EXPECT_EQ(matches[0].keptFile, 1u);
    EXPECT_EQ(matches[2].outcome, Duplicate);
    EXPECT_EQ(matches[2].keptFile, 1u);
}

} // namespace
