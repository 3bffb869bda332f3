/*
 * Runs the import's catalogue queries against a database connection and checks what they return.
 * Keys are read first, and the picture texts are then filled in through pointers to those same
 * objects, so a picture flag means something only for the products passed to the second call. The
 * last test feeds the keys to a Matcher, which ties the stored columns to the file names they must
 * answer to.
 */
#include "catalog/Connection.h"
#include "import/Matcher.h"
#include "import/ProductKeysReader.h"
#include "seed/Fixture.h"

#include <gtest/gtest.h>
#include <map>

using namespace quelmora;
using namespace quelmora::import;

namespace {

namespace fixture = seed::fixture;

// Copies each product under its code. A repeated code would be dropped silently by emplace, so a
// test that cares about duplicates has to count the vector itself.
std::map<int, ProductKeys> keysByCode(const std::vector<ProductKeys>& keys) {
    std::map<int, ProductKeys> byCode;
    for (const ProductKeys& product : keys)
        byCode.emplace(product.code, product);
    return byCode;
}

TEST(ProductKeys, EveryProductOnceWithItsKeysFlagsAndWhetherItHasAPicture) {
    catalog::Connection connection;
    std::vector<ProductKeys> keys = readProductKeys(connection);
    // These pointers aim into the vector's own elements, so it must not grow or be reordered until
    // the picture texts are read.
    std::vector<ProductKeys*> everyProduct;
    for (ProductKeys& product : keys)
        everyProduct.push_back(&product);
    readPictureTexts(connection, everyProduct);
    // Stops the test here on a wrong count, since front() and back() below need a vector that is
    // not empty.
    ASSERT_EQ(keys.size(), 16u) << "one row per product, whatever its picture rows";
    EXPECT_EQ(keys.front().code, 101);
    EXPECT_EQ(keys.back().code, 116);
    // The map holds copies, so it is built only after readPictureTexts has set the flags in the
    // vector.
    const std::map<int, ProductKeys> byCode = keysByCode(keys);

    const ProductKeys& soap = byCode.at(fixture::soapJpeg);
    EXPECT_EQ(soap.reference, "SAB-250");
    EXPECT_EQ(soap.barcode, "7891234001016");
    EXPECT_TRUE(soap.hasPicture);
    EXPECT_FALSE(soap.excluded);
    EXPECT_FALSE(soap.offLine);
    EXPECT_EQ(byCode.at(fixture::micellarWater).reference, "AGU_100");
    EXPECT_EQ(byCode.at(fixture::deodorantNoReference).reference, std::nullopt);

    EXPECT_TRUE(byCode.at(fixture::shampooTwoPictures).hasPicture);
    EXPECT_TRUE(byCode.at(fixture::lipstickBmp).hasPicture);
    EXPECT_TRUE(byCode.at(fixture::mascaraNotAPicture).hasPicture) << "any stored text counts";
    EXPECT_FALSE(byCode.at(fixture::cologneNullFoto).hasPicture) << "a NULL foto is no picture";
    EXPECT_FALSE(byCode.at(fixture::nailPolishEmptyFoto).hasPicture) << "an empty foto is no picture";
    EXPECT_FALSE(byCode.at(fixture::conditionerNoPicture).hasPicture);
    // Having a row and having a picture are told apart: a row whose foto is NULL still counts as a
    // row.
    EXPECT_TRUE(byCode.at(fixture::cologneNullFoto).hasPictureRow);
    EXPECT_FALSE(byCode.at(fixture::conditionerNoPicture).hasPictureRow);

    // foradelinha, excluido, revenda: 110 "SNS", 111 "NSS", 112 "SSS".
    EXPECT_TRUE(byCode.at(110).offLine);
    EXPECT_FALSE(byCode.at(110).excluded);
    EXPECT_FALSE(byCode.at(111).offLine);
    EXPECT_TRUE(byCode.at(111).excluded);
    EXPECT_TRUE(byCode.at(112).offLine && byCode.at(112).excluded);
}

// Only the products asked about are looked into: the others stay without a picture as far as the import
// knows.
TEST(ProductKeys, PictureTextsAreAskedForTheGivenProductsOnly) {
    catalog::Connection connection;
    // Not const, because readPictureTexts writes through pointers to the map's own values.
    std::map<int, ProductKeys> byCode = keysByCode(readProductKeys(connection));
    readPictureTexts(connection, {&byCode.at(fixture::soapJpeg), &byCode.at(fixture::nailPolishEmptyFoto),
                                  &byCode.at(fixture::conditionerNoPicture)});
    EXPECT_TRUE(byCode.at(fixture::soapJpeg).hasPicture);
    EXPECT_FALSE(byCode.at(fixture::nailPolishEmptyFoto).hasPicture);
    EXPECT_FALSE(byCode.at(fixture::conditionerNoPicture).hasPicture);
    EXPECT_FALSE(byCode.at(fixture::lipstickBmp).hasPicture) << "not asked";
    EXPECT_TRUE(byCode.at(fixture::lipstickBmp).hasPictureRow);
}

TEST(ProductKeys, TheCataloguesKeysFindItsProducts) {
    catalog::Connection connection;
    const Matcher matcher(readProductKeys(connection));
    // Gives 0 for every outcome but a single match, so a name that finds several products fails
    // the comparison too.
    const auto codeOf = [&](const char* name) {
        const FileMatch match = matcher.match(name);
        return match.outcome == MatchOutcome::Matched ? match.candidates.front().code : 0;
    };
    EXPECT_EQ(codeOf("7891234001016.jpg"), fixture::soapJpeg);
    EXPECT_EQ(codeOf("agu_100.jpg"), fixture::micellarWater);
    EXPECT_EQ(codeOf("109.jpg"), fixture::deodorantNoReference);
}

} // namespace
