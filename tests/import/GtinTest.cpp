#include "barcode/Gtin.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace quelmora::barcode;

namespace {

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
