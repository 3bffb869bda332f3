/*
 * Checks how a ZXing result becomes a product barcode. Each table row is built into a
 * ZXing::Result and passed to productBarcodeOf, which must give the expected symbology, digits and
 * position, or nothing.
 */
#include "barcode/ZxingReading.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace quelmora::barcode;
using ZXing::BarcodeFormat;

namespace {

struct ResultCase {
    BarcodeFormat format;
    const char* text;
    // nullopt marks a row that must be refused; its digits are then not compared.
    std::optional<ProductSymbology> symbology;
    // UPC-A comes back with a leading zero, 036000291452 as 0036000291452, while EAN-8 and UPC-E
    // keep their eight digits.
    const char* digits;
};

// ZXing's word is not taken for the check digit: results it calls valid whose check digit is wrong, and
// symbologies that are not a product's, read as nothing.
const ResultCase resultCases[] = {
    {BarcodeFormat::EAN13, "7891234001016", ProductSymbology::Ean13, "7891234001016"},
    {BarcodeFormat::EAN13, "7891234001017", std::nullopt, ""},
    {BarcodeFormat::EAN13, "789123400101", std::nullopt, ""},
    {BarcodeFormat::UPCA, "036000291452", ProductSymbology::UpcA, "0036000291452"},
    {BarcodeFormat::UPCA, "036000291453", std::nullopt, ""},
    {BarcodeFormat::EAN8, "96385074", ProductSymbology::Ean8, "96385074"},
    {BarcodeFormat::EAN8, "96385075", std::nullopt, ""},
    {BarcodeFormat::UPCE, "04252614", ProductSymbology::UpcE, "04252614"},
    {BarcodeFormat::UPCE, "04252615", std::nullopt, ""},
    {BarcodeFormat::Code128, "7891234001016", std::nullopt, ""},
    {BarcodeFormat::QRCode, "7891234001016", std::nullopt, ""},
};

TEST(ZxingReading, OnlyProductSymbologiesWithAValidCheckDigitAreProductBarcodes) {
    for (const ResultCase& c : resultCases) {
        // The numbers are the row y = 7 and the span from x = 10 to x = 200, which the place
        // checks below expect back as points.
        const ZXing::Result result(c.text, 7, 10, 200, c.format, ZXing::SymbologyIdentifier{'E', '0'});
        // ZXing itself calls even the rows with a wrong check digit valid, so their refusal can
        // come only from productBarcodeOf.
        ASSERT_TRUE(result.isValid()) << c.text;
        const std::optional<ProductBarcode> barcode = productBarcodeOf(result);
        // Must be an ASSERT: past it, a barcode that is present guarantees that c.symbology can be
        // dereferenced.
        ASSERT_EQ(barcode.has_value(), c.symbology.has_value()) << c.text;
        if (!barcode)
            continue;
        EXPECT_EQ(barcode->symbology, *c.symbology);
        EXPECT_EQ(barcode->digits, c.digits);
        EXPECT_EQ(barcode->place[0], QPointF(10, 7));
        EXPECT_EQ(barcode->place[1], QPointF(200, 7));
    }
}

} // namespace
