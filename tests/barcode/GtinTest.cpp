#include "barcode/Gtin.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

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

struct GtinCase {
    const char* digits;
    std::optional<std::string> gtin14;
};

// One number written as UPC-A, EAN-13 and GTIN-14 has one form; a wrong check digit, another length, a
// character that is not a digit and the placeholder zero have none.
const GtinCase gtinCases[] = {
    {"036000291452", "00036000291452"},   // UPC-A
    {"0036000291452", "00036000291452"},  // the same as EAN-13
    {"00036000291452", "00036000291452"}, // the same as GTIN-14
    {"7891234001016", "07891234001016"},  // EAN-13
    {"96385074", "00000096385074"},       // EAN-8
    {"036000291453", std::nullopt},       // check digit off by one
    {"7891234001017", std::nullopt},
    {"03600029145", std::nullopt},      // 11 digits
    {"0000036000291452", std::nullopt}, // 16 digits
    {"9638507", std::nullopt},          // 7 digits
    {"20200810111707", std::nullopt},   // a camera's date and time
    {"03600029145A", std::nullopt},
    {"036000 291452", std::nullopt},
    {"00000000", std::nullopt},
    {"0000000000000", std::nullopt},
    {"", std::nullopt},
};

TEST(Gtin, ValidNumbersOfEveryLengthHaveOneFourteenDigitForm) {
    for (const GtinCase& c : gtinCases)
        EXPECT_EQ(toGtin14(c.digits), c.gtin14) << c.digits;
}

struct ColumnCase {
    std::optional<std::string> column;
    std::optional<std::string> key;
};

const ColumnCase columnCases[] = {
    {std::nullopt, std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {" 7891234001016 ", "07891234001016"},
    {"\t036000291452", "00036000291452"},
    {"7891234001017", std::nullopt},
    {"789 1234001016", std::nullopt},
    {"SEM GTIN", std::nullopt},
};

TEST(Gtin, ABarcodeColumnIsAKeyOnlyWhenItsTrimmedTextIsAValidNumber) {
    for (const ColumnCase& c : columnCases)
        EXPECT_EQ(barcodeKey(c.column), c.key) << c.column.value_or("NULL");
}

// A column may write one number with or without the zeros that make it longer, but never drops a digit that
// is not a zero.
TEST(Gtin, ANumbersWrittenFormsDropOnlyLeadingZeros) {
    using Forms = std::vector<std::string>;
    EXPECT_EQ(writtenForms("07891234001016"), (Forms{"07891234001016", "7891234001016"}));
    EXPECT_EQ(writtenForms("00036000291452"), (Forms{"00036000291452", "0036000291452", "036000291452"}));
    EXPECT_EQ(writtenForms("00000096385074"),
              (Forms{"00000096385074", "0000096385074", "000096385074", "96385074"}));
    EXPECT_EQ(writtenForms("17891234001013"), Forms{"17891234001013"});
}

} // namespace
