#include "barcode/Gtin.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace quelmora::barcode;

namespace {

TEST(Gtin, TheCheckDigitIsTheGs1OneOfTheDigitsBeforeIt) {
    EXPECT_TRUE(hasValidCheckDigit("7891234001016"));  // EAN-13
    EXPECT_TRUE(hasValidCheckDigit("036000291452"));   // UPC-A
    EXPECT_TRUE(hasValidCheckDigit("96385074"));       // EAN-8
    EXPECT_TRUE(hasValidCheckDigit("00036000291452")); // GTIN-14
    EXPECT_FALSE(hasValidCheckDigit("7891234001017"));
    EXPECT_FALSE(hasValidCheckDigit("96385075"));
    EXPECT_FALSE(hasValidCheckDigit("7891234001O16"));
    EXPECT_FALSE(hasValidCheckDigit("0"));
    EXPECT_FALSE(hasValidCheckDigit(""));
}

struct UpcECase {
    const char* upcE;
    std::optional<std::string> upcA;
};

// The last of the six middle digits says how the manufacturer's number and the item's are laid out.
const UpcECase upcECases[] = {
    {"04252614", "042100005264"}, // ends in 0 to 2: manufacturer's 3 digits with it, then 00, item's 3
    {"01234565", "012345000065"}, // ends in 5 to 9: manufacturer's 5 digits, item is that digit
    {"01234133", "012300000413"}, // ends in 3
    {"01234144", "012340000014"}, // ends in 4
    {"11234565", "112345000065"}, // number system 1
    {"21234565", std::nullopt},   // only number systems 0 and 1 have a short form
    {"0123450", std::nullopt},    {"0123450A", std::nullopt},
};

TEST(Gtin, AUpcEStandsForTheUpcANumberItShortens) {
    for (const UpcECase& c : upcECases)
        EXPECT_EQ(expandedUpcE(c.upcE), c.upcA) << c.upcE;
}

struct ProductNumberCase {
    ProductSymbology symbology;
    const char* digits;
    std::optional<std::string> column;
    bool isSame;
};

// A number read compares with a product's column by its GTIN, whatever leading zeros either is written with.
const ProductNumberCase productNumberCases[] = {
    {ProductSymbology::Ean13, "7891234001016", "7891234001016", true},
    {ProductSymbology::Ean13, "7891234001016", " 7891234001016\t", true},
    {ProductSymbology::Ean13, "7891234001016", "07891234001016", true},
    {ProductSymbology::UpcA, "0036000291452", "036000291452", true},
    {ProductSymbology::UpcA, "0036000291452", "0036000291452", true},
    {ProductSymbology::Ean8, "96385074", "96385074", true},
    {ProductSymbology::Ean8, "96385074", "0000096385074", true},
    {ProductSymbology::UpcE, "04252614", "042100005264", true},
    {ProductSymbology::UpcE, "04252614", "04252614", false}, // an 8-digit column is an EAN-8
    {ProductSymbology::Ean13, "7891234001016", "7891234001023", false},
    {ProductSymbology::Ean13, "7891234001016", "7891234001017", false}, // not a valid number
    {ProductSymbology::Ean13, "7891234001016", "", false},
    {ProductSymbology::Ean13, "7891234001016", std::nullopt, false},
};

TEST(Gtin, ABarcodeReadIsAProductsNumberWhenTheirGtinsAreEqual) {
    for (const ProductNumberCase& c : productNumberCases)
        EXPECT_EQ(isProductNumber(ProductBarcode{c.symbology, c.digits, {}}, c.column), c.isSame)
            << c.digits << " / " << c.column.value_or("NULL");
}

TEST(Gtin, TheNumberZeroIsNoProductsNumber) {
    EXPECT_EQ(toGtin14("00000000"), std::nullopt);
    EXPECT_EQ(toGtin14("0000000000000"), std::nullopt);
    EXPECT_FALSE(
        isProductNumber(ProductBarcode{ProductSymbology::Ean13, "0000000000000", {}}, "0000000000000"));
}

} // namespace
