/*
 * Checks the demo catalogue, its sample photo folder and the small fixture against a live MySQL
 * server, reading rows back instead of trusting the loaders. The catalogue tests share one
 * database, loaded once for the suite and dropped after it, so they must leave its rows as they
 * find them. Tests that need other contents build a database of their own and drop it through a
 * scope guard. The sample photos go through the import's own scan and plan, so the expected counts
 * describe what the import decides about them.
 */
#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "import/Plan.h"
#include "import/Scan.h"
#include "seed/DemoCatalog.h"
#include "seed/DemoPhotos.h"
#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"

#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mysql.h>
#include <set>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

// Owns a query's stored result and frees it with mysql_free_result, so a row's pointers must not
// be used after this object is gone. The whole result is fetched at once, which leaves the
// connection free for other statements while rows are read. A refused statement throws SeedError
// with the server's message.
struct Rows {
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result;
    explicit Rows(seed::SeedConnection& db, const std::string& statement)
        : result(nullptr, mysql_free_result) {
        if (mysql_query(db.handle(), statement.c_str()) != 0)
            throw seed::SeedError(mysql_error(db.handle()));
        result.reset(mysql_store_result(db.handle()));
    }
    MYSQL_ROW next() { return mysql_fetch_row(result.get()); }
};

// Weights the digits 1, 3, 1, 3 from the left, check digit included, and wants a multiple of 10.
// For 4006381333931 the digits of weight 1 add up to 21 and those of weight 3 to 23, so the sum is
// 21 + 69 = 90 and the code is valid.
bool validEan13(const std::string& code) {
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += (code[static_cast<std::size_t>(i)] - '0') * (i % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
}

// A NULL column is decoded as an empty text, and QImage gives a null image for data it cannot
// read, so callers test isNull() before using the picture.
QImage decodeStored(const char* text) {
    const auto bytes = images::DecodeBase64(text ? text : "");
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

class DemoCatalogTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, on a connection of its own; the member db
    // below is opened anew for each test.
    static void SetUpTestSuite() {
        seed::SeedConnection db;
        seed::loadDemoCatalog(db, {.database = "demo_seed_test", .products = 600, .largePhotos = 1});
    }
    static void TearDownTestSuite() {
        seed::SeedConnection db;
        db.execute("DROP DATABASE IF EXISTS demo_seed_test");
    }
    seed::SeedConnection db;
};

} // namespace

TEST(Ean13, CheckDigitMatchesKnownCodes) {
    EXPECT_EQ(seed::ean13CheckDigit("789100012345"), 4); // 7891000123454
    EXPECT_EQ(seed::ean13CheckDigit("400638133393"), 1); // 4006381333931
    EXPECT_TRUE(validEan13(seed::makeEan13(12, 34)));
}

// The demo's products: codes from 1000, a brand's company number from 1000 to 1015.
TEST(Ean13, EveryProductOfALargeCatalogueGetsADistinctValidCode) {
    std::set<std::string> codes;
    // Company numbers repeat every 16 products, and 100,000 is a multiple of 16, so products 1000
    // and 101000 both get company 1008. Five digits of product code alone would make their
    // barcodes equal; the range is wide enough to catch that.
    for (int code = 1000; code < 1000 + 300'000; ++code) {
        const std::string ean = seed::makeEan13(1000 + code % 16, code);
        ASSERT_TRUE(validEan13(ean)) << ean;
        ASSERT_TRUE(codes.insert(ean).second) << "repeated " << ean << " for product " << code;
    }
    // Catalogues of fewer than 100,000 products keep the codes they always had.
    EXPECT_TRUE(seed::makeEan13(1234, 101).starts_with("789123400101"));
}

TEST_F(DemoCatalogTest, EveryProductHasAValidEan13AndADescription) {
    Rows rows(db, "SELECT ean13, descricao, Referencia FROM demo_seed_test.cadprod");
    int count = 0;
    while (MYSQL_ROW row = rows.next()) {
        ++count;
        // A NULL column comes as a null pointer, so it is tested before the check and replaced in
        // the message, where streaming it would be undefined.
        ASSERT_TRUE(row[0] && validEan13(row[0])) << (row[0] ? row[0] : "NULL");
        ASSERT_TRUE(row[1] && std::string(row[1]).size() > 10);
        ASSERT_TRUE(row[2] != nullptr);
    }
    EXPECT_EQ(count, 600);
}

TEST_F(DemoCatalogTest, EveryStoredPictureDecodesToAPictureOfItsKind) {
    Rows rows(db, "SELECT foto FROM demo_seed_test.fotoproduto");
    int jpegs = 0;
    int bmps = 0;
    int large = 0;
    int turned = 0;
    while (MYSQL_ROW row = rows.next()) {
        const auto bytes = images::DecodeBase64(row[0]);
        ASSERT_GE(bytes.size(), 2u);
        // The kind is told by the leading bytes: FF D8 opens a JPEG, the letters BM a BMP. The
        // size assertion above must come first, since it guards both reads.
        const bool isJpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
        const bool isBmp = bytes[0] == 'B' && bytes[1] == 'M';
        ASSERT_TRUE(isJpeg || isBmp);
        // A bool adds 0 or 1, and no picture can match both signatures, so jpegs + bmps is the
        // number of rows read.
        jpegs += isJpeg;
        bmps += isBmp;
        const QImage image = decodeStored(row[0]);
        ASSERT_FALSE(image.isNull());
        large += image.width() >= 3000 && image.height() >= 2000;
        // A phone's photo lies on its side as stored and shows upright by its orientation tag.
        const QSize shown = images::pictureFromBase64(row[0], QSize(1, 1)).size();
        turned += image.width() > image.height() && shown.height() > shown.width();
        // Image text is stored in lines of 76 characters joined by CR LF.
        ASSERT_EQ(std::string(row[0]), images::EncodeBase64(bytes));
    }
    EXPECT_EQ(jpegs + bmps, 200);
    EXPECT_GT(jpegs, bmps);
    EXPECT_GT(bmps, 0);
    EXPECT_EQ(large, 1);
    EXPECT_GT(turned, 0);
}

TEST_F(DemoCatalogTest, SameOptionsGiveTheSameCatalogue) {
    // ORDER BY inside GROUP_CONCAT fixes the order of the rows, so the hash does not depend on how
    // the server happens to return them.
    const std::string first =
        db.scalar("SELECT MD5(GROUP_CONCAT(CONCAT_WS('|', codprod, descricao, ean13, foradelinha,"
                  " excluido, revenda) ORDER BY codprod)) FROM demo_seed_test.cadprod");
    // Set up before the load, so the second database is dropped even when loading throws halfway.
    const auto dropSecond = qScopeGuard([&] { db.execute("DROP DATABASE IF EXISTS demo_seed_test2"); });
    seed::loadDemoCatalog(db, {.database = "demo_seed_test2", .products = 600, .largePhotos = 1});
    const std::string second = db.scalar("SELECT MD5(GROUP_CONCAT(CONCAT_WS('|', codprod, descricao, ean13, "
                                         "foradelinha, excluido, revenda) ORDER BY codprod)) FROM "
                                         "demo_seed_test2.cadprod");
    EXPECT_EQ(first, second);
}

// A catalogue too large to draw a picture for each product takes its pictures from a small pool, and is known
// to be whole by its last product.
TEST(PooledDemoCatalog, ReusesAFewPicturesAndIsKnownWholeByItsLastProduct) {
    seed::SeedConnection db;
    const auto drop = qScopeGuard([&] { db.execute("DROP DATABASE IF EXISTS demo_pool_test"); });
    const seed::DemoOptions options{.database = "demo_pool_test",
                                    .products = 2000,
                                    .largePhotos = 0,
                                    .pictureEvery = 20,
                                    .pooledPictures = true};
    EXPECT_FALSE(seed::demoCatalogPresent(db, options));
    seed::loadDemoCatalog(db, options);
    // One picture for every 20 of 2000 products makes 100 rows; as the pool allows at most 64
    // different pictures, some of them must repeat.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM demo_pool_test.fotoproduto"), "100");
    const int distinct = std::stoi(db.scalar("SELECT COUNT(DISTINCT foto) FROM demo_pool_test.fotoproduto"));
    EXPECT_GT(distinct, 1);
    EXPECT_LE(distinct, 64);
    EXPECT_TRUE(seed::demoCatalogPresent(db, options));
    // Only the number asked for changes: the 2000 products in place do not pass for a catalogue of
    // 2001.
    seed::DemoOptions larger = options;
    larger.products = 2001;
    EXPECT_FALSE(seed::demoCatalogPresent(db, larger));
    // MySQL refuses a DELETE whose subquery reads the same table directly; the inner SELECT, as a
    // derived table, avoids that. Removing the highest code leaves 1999 products, and the
    // catalogue no longer counts as present.
    db.execute("DELETE FROM demo_pool_test.cadprod WHERE codprod=(SELECT MAX(codprod) FROM "
               "(SELECT codprod FROM demo_pool_test.cadprod) AS codes)");
    EXPECT_FALSE(seed::demoCatalogPresent(db, options));
}

// The sample folder shows each thing the import tells apart, as the import itself sees it.
TEST_F(DemoCatalogTest, SamplePhotosShowEveryKindOfMatchAndMistake) {
    const QTemporaryDir folder;
    seed::writeDemoPhotos(db, "demo_seed_test", folder.path().toStdString());
    catalog::ConnectionSettings settings;
    settings.database = "demo_seed_test";
    catalog::Connection connection(settings);
    const barcode::BarcodeSearch search(QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit);
    // The plan takes the search by pointer, so the search is declared first and outlives the call.
    const import::Plan plan = import::makePlan(
        connection, import::scanFolder(folder.path().toStdString()).entries, {&search, {}, {}});

    const auto counts = import::countByStatus(plan);
    // The counts are indexed by the numeric value of the status.
    const auto count = [&counts](import::RowStatus status) {
        return counts[static_cast<std::size_t>(status)];
    };
    EXPECT_GE(count(import::RowStatus::Ready), 20u);
    EXPECT_EQ(count(import::RowStatus::HasPicture), 2u);
    EXPECT_EQ(count(import::RowStatus::Excluded), 1u);
    EXPECT_EQ(count(import::RowStatus::OffLine), 1u);
    EXPECT_EQ(count(import::RowStatus::Duplicate), 1u);
    EXPECT_EQ(count(import::RowStatus::NoProduct), 2u); // a wrong check digit and a camera's name
    EXPECT_EQ(count(import::RowStatus::NotAPicture), 1u);
    EXPECT_EQ(count(import::RowStatus::Conflict), 1u); // a code's name on another product's barcode
    // The counts above already ask for at least 29 rows (20 ready and 9 others), so this cap
    // leaves room for 11 more.
    EXPECT_LE(plan.rows.size(), 40u);

    std::set<import::MatchWay> ways;
    std::set<std::string> readyNames;
    bool copyName = false;
    bool bmp = false;
    int converted = 0;
    int byPhoto = 0;
    for (const import::PlanRow& row : plan.rows) {
        // Only ready rows are examined, so each way of matching below is one that led to a usable
        // picture. The first candidate is read with at(), which throws if a ready row has none.
        if (row.status != import::RowStatus::Ready)
            continue;
        const std::string name = row.file.path.filename().string();
        readyNames.insert(name);
        byPhoto += row.match.candidates.at(0).way == import::MatchWay::PhotoBarcode;
        ways.insert(row.match.candidates.at(0).way);
        copyName = copyName || row.match.throughCopySuffix;
        bmp = bmp || row.file.kind == import::FileKind::Bmp;
        converted += row.file.kind == import::FileKind::Convertible;
    }
    EXPECT_EQ(ways.size(), 4u); // barcode, reference, code, and the barcode a camera's photo shows
    EXPECT_TRUE(copyName);
    EXPECT_TRUE(bmp);
    EXPECT_EQ(converted, 2); // a phone's HEIC and a web page's PNG
    EXPECT_EQ(byPhoto, 3);   // IMG_4711 to IMG_4713
    // A barcode written as GTIN-14, with a leading zero.
    EXPECT_TRUE(std::any_of(readyNames.begin(), readyNames.end(), [](const std::string& name) {
        // Eighteen characters are the 14 digits plus a four-character extension such as ".jpg".
        return name.size() == 18 && name.starts_with("0");
    }));
}

TEST(Fixture, HoldsTheRowsTheTestsNameAndKeepsAccents) {
    seed::SeedConnection db;
    seed::loadFixture(db);
    EXPECT_EQ(db.scalar("SELECT descricao FROM beleza.cadprod WHERE codprod=" +
                        std::to_string(seed::fixture::micellarWater)),
              "ÁGUA MICELAR 100% PURA");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                        std::to_string(seed::fixture::shampooTwoPictures)),
              "2");
    // The string returned by scalar() lives until the end of this full expression, so its c_str()
    // stays valid while the picture is decoded.
    const QImage soap = decodeStored(db.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" +
                                               std::to_string(seed::fixture::soapJpeg))
                                         .c_str());
    ASSERT_FALSE(soap.isNull());
    const QColor centre = soap.pixelColor(soap.width() / 2, soap.height() / 2);
    // JPEG is lossy, so the colour at the centre is compared within a tolerance, not exactly.
    EXPECT_NEAR(centre.green(), seed::fixture::soapColour.green(), 8);
    EXPECT_LT(centre.red(), 12);
}

int main(int argc, char** argv) {
    // Created before any test runs and alive until the last one ends, so Qt's GUI classes have
    // their application object throughout.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
