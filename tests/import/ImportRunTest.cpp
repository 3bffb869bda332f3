/*
 * Folders of made-up files go through scanFolder and makePlan, runImport writes the planned
 * pictures into a private database, writeReportCsv records the outcome, and undoImport works back
 * from that report. Tests change files, rows, the report or the server between two of these steps
 * and check what the next one does. Pictures are compared as stored text or by digest. The tests
 * share one database and reload its fixture around each test, so they must not run side by side
 * against it.
 */
#include "import/ImportRun.h"

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "catalog/ScopeGuard.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"
#include "import/Csv.h"
#include "import/ImportFolder.h"
#include "import/ImportReport.h"
#include "import/PictureWriter.h"
#include "import/Plan.h"
#include "import/ReportPlace.h"
#include "import/ReportText.h"
#include "import/UndoImport.h"
#include "import/UndoSummary.h"
#include "seed/BarcodePhotos.h"
#include "seed/SeedConnection.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace quelmora;
using namespace quelmora::import;
using quelmora::catalog::testing::ScopeGuard;
using quelmora::test::fixtureBarcode;

namespace {

namespace fs = std::filesystem;
namespace fixture = seed::fixture;

// Every picture row of the catalogue: its number, product and a digest of its text ("NULL" for none).
std::string pictureRows(seed::SeedConnection& db) {
    // concat_ws leaves out NULL arguments, so ifnull is needed to tell a NULL foto from one with
    // empty text, which has a digest. The order by makes two snapshots comparable as strings.
    return db.scalar("select group_concat(concat_ws(':',codigo,codprod,ifnull(sha2(foto,256),'NULL')) "
                     "order by codigo separator ' ') from beleza.fotoproduto");
}

std::string firstPictureText(seed::SeedConnection& db, int code) {
    // A product can have several picture rows; the one with the lowest codigo counts as its first.
    return db.scalar("select foto from beleza.fotoproduto where codprod=" + std::to_string(code) +
                     " order by codigo limit 1");
}

// What "Buscar Imagem" stores for the same file: a JPEG's or BMP's own picture, any other kind converted.
std::string storedText(const fs::path& file) {
    return images::Base64FromGraphic(images::loadPictureForStoring(file));
}

// The fixture is loaded both before and after each test, so rows changed by a test that fails half
// way do not reach the next one. Tests that stop the server have to start it again before they
// end, as the destructor needs it.
class ImportRun : public ::testing::Test {
protected:
    ImportRun() {
        // The key that seals the reports, and the run folders, are this test's own.
        ::setenv("XDG_DATA_HOME", (m_folder.path() / "dados").c_str(), 1);
        seed::loadFixture(m_admin);
    }
    ~ImportRun() override { seed::loadFixture(m_admin); }

    // The plan reflects the folder and the catalogue as they are at this call. Its connection
    // closes on return, and the run opens its own, so tests can change either side in between.
    // Without a barcode search, products are found by file name alone.
    Plan planOfFolder() {
        catalog::Connection connection;
        return makePlan(connection, scanFolder(m_folder.path()).entries);
    }

    // Returns a reference into `plan`, so that tests can tick a row or set its own choice of
    // replacing. A name that is not there throws, which ends the test with that name in the
    // message.
    PlanRow& rowNamed(Plan& plan, const std::string& name) {
        for (PlanRow& row : plan.rows)
            if (row.file.path.filename() == name)
                return row;
        throw std::runtime_error("no row for " + name);
    }

    // A default stop token can never ask for a stop, so a test passes only the one it wants to
    // try.
    RunResult run(const Plan& plan, std::function<void(const RunProgress&)> progress = {},
                  std::stop_token cancel = {}, std::stop_token stopNow = {}) {
        return runImport(catalog::ConnectionSettings{}, plan,
                         {.keptFolder = m_folder.path() / "relatorio-anteriores",
                          .progress = std::move(progress),
                          .cancel = cancel,
                          .stopNow = stopNow});
    }

    // Results carry no name of their own here: the result at index i belongs to the plan's row at
    // index i, so the plan must be the one that was run.
    const FileResult& resultOf(const Plan& plan, const RunResult& result, const std::string& name) {
        for (std::size_t i = 0; i < plan.rows.size(); ++i)
            if (plan.rows[i].file.path.filename() == name)
                return result.files.at(i);
        throw std::runtime_error("no result for " + name);
    }

    // Needs both environment variables to be set. After "stop" a test must call this with "start"
    // and then reconnect m_admin, whose connection ended with the server.
    static void runServerScript(const std::string& command) {
        const std::string line = std::string(std::getenv("QUELMORA_SOURCE_DIR")) + "/scripts/dbserver " +
                                 command + " '" + std::getenv("QUELMORA_TEST_DATABASE") + "' >/dev/null";
        if (std::system(line.c_str()) != 0)
            throw std::runtime_error("the private server did not " + command);
    }

    // Imports every picture of `pictures` and writes its report to `report`, keeping replaced pictures beside
    // it.
    RunResult importWithReport(const test::ImportFolder& pictures, const fs::path& report,
                               bool replace = false) {
        catalog::Connection connection;
        Plan plan = makePlan(connection, scanFolder(pictures.path()).entries);
        plan.replaceExisting = replace;
        RunOptions options;
        // The folder for replaced pictures is worked out from the report's path, so the caller's
        // choice of report also decides where they are kept.
        options.keptFolder = reportPlaceBeside(report).keptFolder;
        const RunResult result = runImport(catalog::ConnectionSettings{}, plan, options);
        writeReportCsv(report, plan, result);
        return result;
    }

    // Rewrites the report as an editor would, after `edit` changed its records.
    static void editReport(const fs::path& report,
                           const std::function<void(std::vector<std::vector<std::string>>&)>& edit) {
        // The whole file is parsed before it is opened again and cut to nothing. Going through
        // parseCsv and csvLine keeps the meaning of each cell, so only what `edit` changes
        // differs.
        std::ifstream in(report, std::ios::binary);
        std::vector<std::vector<std::string>> records =
            parseCsv(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        edit(records);
        std::string text;
        for (const auto& record : records)
            text += csvLine(record);
        std::ofstream(report, std::ios::binary | std::ios::trunc) << text;
    }

    // The picture rows of product `code`, as "number:digest".
    std::string rowsOf(int code) {
        return m_admin.scalar(
            "select group_concat(concat(codigo,':',sha2(foto,256))) from beleza.fotoproduto "
            "where codprod=" +
            std::to_string(code));
    }

    test::ImportFolder m_folder;
    seed::SeedConnection m_admin;
};

// What one file should come to; `action` is the one expected while replacing is switched off for
// the plan.
struct PlanCase {
    std::string fileName;
    RowStatus status;
    int product; // 0: none
    Action action;
};

TEST_F(ImportRun, PlansEachFileByItsContentAndNameAgainstTheCatalogue) {
    // Product 109's reference is made product 104's barcode: that name finds both.
    m_admin.execute("update beleza.cadprod set Referencia='" + fixtureBarcode(104) + "' where codprod=109");
    // Moves the last digit on by one, 9 becoming 0, so that only the check digit is wrong and the
    // number finds no product.
    std::string badCheckDigit = fixtureBarcode(fixture::conditionerNoPicture);
    badCheckDigit.back() = badCheckDigit.back() == '9' ? '0' : static_cast<char>(badCheckDigit.back() + 1);
    // The name with a leading zero is the same barcode in a longer form and takes product 108.
    // "agu_100 - Copia.jpg" finds that product too and becomes the duplicate, which still names
    // its product but gets no action.
    const std::vector<PlanCase> cases{
        {fixtureBarcode(fixture::conditionerNoPicture) + ".jpg", RowStatus::Ready, 103, Action::Store},
        {"0" + fixtureBarcode(fixture::micellarWater) + ".JPG", RowStatus::Ready, 108, Action::Store},
        {"sha-400.bmp", RowStatus::HasPicture, 102, Action::Skip},
        {"105.jpg", RowStatus::Ready, 105, Action::Store},     // an empty foto is no picture
        {"106 (2).jpg", RowStatus::Ready, 106, Action::Store}, // a NULL foto is none either
        {"109.png", RowStatus::Ready, 109, Action::Store},     // converted to JPEG when it is stored
        {"agu_100 - Copia.jpg", RowStatus::Duplicate, 108, Action::None},
        {badCheckDigit + ".jpg", RowStatus::NoProduct, 0, Action::None},
        {"IMG_20200810_111707.jpg", RowStatus::NoProduct, 0, Action::None},
        {fixtureBarcode(104) + ".jpg", RowStatus::SeveralProducts, 0, Action::None},
        {"EXC-NSS.jpg", RowStatus::Excluded, 111, Action::Skip},
        {"exc-sns.jpg", RowStatus::OffLine, 110, Action::Skip},
        {"101.jpg", RowStatus::NotAPicture, 0, Action::None}, // text: it takes no product from a picture
        {"101.bmp", RowStatus::HasPicture, 101, Action::Skip},
        {"vazio.jpg", RowStatus::Empty, 0, Action::None},
        {"sumiu.jpg", RowStatus::Unreadable, 0, Action::None},
    };
    // The expected status decides how a file is made, before its extension does, as "101.jpg" has
    // to hold text. The unreadable one is a link to a file that does not exist. Each picture gets
    // its own shade.
    int shade = 0;
    for (const PlanCase& c : cases) {
        if (c.status == RowStatus::NotAPicture)
            m_folder.addText(c.fileName, "notas do fotógrafo");
        else if (c.status == RowStatus::Empty)
            m_folder.addText(c.fileName, "");
        else if (c.status == RowStatus::Unreadable)
            fs::create_symlink(m_folder.path() / "apagado.jpg", m_folder.path() / c.fileName);
        else if (c.fileName.ends_with(".png"))
            m_folder.addPng(c.fileName, ++shade);
        else if (c.fileName.ends_with(".bmp"))
            m_folder.addBmp(c.fileName, ++shade);
        else
            m_folder.addJpeg(c.fileName, ++shade);
    }
    Plan plan = planOfFolder();
    ASSERT_EQ(plan.rows.size(), cases.size());
    for (const PlanCase& c : cases) {
        const PlanRow& row = rowNamed(plan, c.fileName);
        // Compared by their words in the report, so that a failure prints a readable status
        // instead of a number.
        EXPECT_EQ(reportText(row.status), reportText(c.status)) << c.fileName;
        const ProductKeys* product = plan.productOf(row);
        // productOf gives null for a row without a product, which the table writes as 0.
        EXPECT_EQ(product ? product->code : 0, c.product) << c.fileName;
        EXPECT_EQ(reportText(plan.actionOf(row)), reportText(c.action)) << c.fileName;
    }
    EXPECT_EQ(statusNote(plan, rowNamed(plan, fixtureBarcode(104) + ".jpg")), "produtos 104, 109");
    EXPECT_EQ(plan.descriptionOf(rowNamed(plan, "sha-400.bmp")), "SHAMPOO ANTICASPA 400ML");
    // The five are products 103, 108, 105, 106 and 109.
    EXPECT_EQ(countByStatus(plan)[static_cast<std::size_t>(RowStatus::Ready)], 5u);
    EXPECT_EQ(statusNote(plan, rowNamed(plan, "109.png")), "PNG: a imagem será convertida para JPEG");

    // The choice for all, and a file's own choice over it.
    plan.replaceExisting = true;
    EXPECT_EQ(plan.actionOf(rowNamed(plan, "sha-400.bmp")), Action::Replace);
    rowNamed(plan, "sha-400.bmp").replace = false;
    EXPECT_EQ(plan.actionOf(rowNamed(plan, "sha-400.bmp")), Action::Skip);
    rowNamed(plan, "105.jpg").ticked = false;
    EXPECT_EQ(plan.actionOf(rowNamed(plan, "105.jpg")), Action::Skip);
}

// A photo of labels showing the barcodes of the fixture's products `codes`, side by side.
std::vector<std::uint8_t> photoShowing(const std::vector<int>& codes) {
    seed::PhotoRecipe recipe;
    recipe.size = QSize(1200, 900);
    // Centres lie at a quarter and three quarters of the width, 300 and 900 pixels, so there is
    // room for two labels; a third would fall outside the photo. No codes give a photo without
    // labels.
    for (std::size_t i = 0; i < codes.size(); ++i)
        recipe.labels.push_back({.digits = fixtureBarcode(codes[i]),
                                 .widthShare = 0.2,
                                 .centreShare = QPointF(0.25 + 0.5 * static_cast<double>(i), 0.5)});
    return seed::barcodePhoto(recipe).jpeg;
}

TEST_F(ImportRun, PhotosAreMatchedByTheBarcodesTheyShowAndAConflictIsLeftUnticked) {
    // The IMG names match no product, so only the photo can decide for them. The name "sab-250"
    // finds product 101 while its photo shows 105's barcode, and "106" agrees with its photo.
    m_folder.addBytes("IMG_0001.jpg", photoShowing({fixture::conditionerNoPicture}));
    m_folder.addBytes("IMG_0002.jpg",
                      photoShowing({fixture::conditionerNoPicture, fixture::nailPolishEmptyFoto}));
    m_folder.addBytes("IMG_0003.jpg", photoShowing({}));
    m_folder.addBytes("sab-250.jpg", photoShowing({fixture::nailPolishEmptyFoto}));
    m_folder.addBytes("106.jpg", photoShowing({fixture::cologneNullFoto}));
    const barcode::BarcodeSearch search(QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit);
    catalog::Connection connection;
    // Keeps the last count that the search reported, so 5 at the end means that it went through
    // every file.
    std::size_t searched = 0;
    Plan plan = makePlan(connection, scanFolder(m_folder.path()).entries,
                         {&search, [&searched](std::size_t done, std::size_t) { searched = done; }, {}});
    EXPECT_EQ(searched, 5u);

    const PlanRow& byPhoto = rowNamed(plan, "IMG_0001.jpg");
    // An ASSERT, because the next line follows the product pointer, which is null for a row that
    // found none. The note is printed since it can say why a search failed.
    ASSERT_EQ(byPhoto.status, RowStatus::Ready) << byPhoto.photo.note;
    EXPECT_EQ(plan.productOf(byPhoto)->code, fixture::conditionerNoPicture);
    EXPECT_EQ(matchText(byPhoto), "pelo código de barras na foto");
    EXPECT_TRUE(byPhoto.ticked);
    ASSERT_EQ(byPhoto.photo.barcodes.size(), 1u);
    // The label's centre: 0.25 of 1200 and 0.5 of 900.
    EXPECT_TRUE(seed::placeContains(byPhoto.photo.barcodes[0].place, QPointF(300, 450)));

    const PlanRow& two = rowNamed(plan, "IMG_0002.jpg");
    EXPECT_EQ(two.status, RowStatus::SeveralProducts);
    EXPECT_EQ(statusNote(plan, two), "produtos 103, 105");
    EXPECT_EQ(rowNamed(plan, "IMG_0003.jpg").status, RowStatus::NoProduct);

    const PlanRow& conflict = rowNamed(plan, "sab-250.jpg");
    ASSERT_EQ(conflict.status, RowStatus::Conflict) << conflict.photo.note;
    EXPECT_EQ(plan.productOf(conflict)->code, fixture::soapJpeg);
    EXPECT_FALSE(conflict.ticked);
    EXPECT_EQ(statusNote(plan, conflict), "a foto mostra o código de barras " +
                                              fixtureBarcode(fixture::nailPolishEmptyFoto) +
                                              ", do produto 105 – ESMALTE CREMOSO ROSA CHÁ");
    // The name's product's own barcode is no conflict.
    EXPECT_EQ(rowNamed(plan, "106.jpg").status, RowStatus::Ready);

    // Ticked, a conflict is written into the product its name found; the others as planned.
    rowNamed(plan, "sab-250.jpg").ticked = true;
    // Product 101 already has a picture, so its row needs both the tick and the permission to
    // replace. Product 103 has none and is stored either way.
    plan.replaceExisting = true;
    const RunResult result = run(plan);
    EXPECT_EQ(resultOf(plan, result, "IMG_0001.jpg").outcome, FileOutcome::Stored);
    // EXPECT_TRUE on a comparison keeps two whole pictures in Base64 out of the message when they
    // differ.
    EXPECT_TRUE(firstPictureText(m_admin, fixture::conditionerNoPicture) ==
                storedText(m_folder.path() / "IMG_0001.jpg"));
    EXPECT_EQ(resultOf(plan, result, "sab-250.jpg").outcome, FileOutcome::Replaced);
    EXPECT_TRUE(firstPictureText(m_admin, fixture::soapJpeg) == storedText(m_folder.path() / "sab-250.jpg"));
}

TEST_F(ImportRun, ASearchThatCannotReadThePicturesNotesWhyAndTheNamesStillMatch) {
    m_folder.addBytes("103.jpg", photoShowing({fixture::nailPolishEmptyFoto}));
    // No program exists at this path, so the photo cannot be read. It shows product 105's barcode,
    // and the row still going to 103 proves that the name alone decided.
    const barcode::BarcodeSearch search("/nonexistent/quelmora-barcode-reader", std::chrono::seconds(1));
    catalog::Connection connection;
    const Plan plan = makePlan(connection, scanFolder(m_folder.path()).entries, {&search, {}, {}});
    const PlanRow& row = plan.rows.at(0);
    EXPECT_EQ(row.status, RowStatus::Ready);
    EXPECT_EQ(plan.productOf(row)->code, fixture::conditionerNoPicture);
    EXPECT_FALSE(row.photo.note.empty());
    EXPECT_EQ(statusNote(plan, row), row.photo.note);
    // The report pairs results with rows by index, so a plan that was never run needs one default
    // result for its single row.
    RunResult notRun;
    notRun.files.resize(1);
    EXPECT_NE(reportCsv(plan, notRun, ReportKey{}).find(row.photo.note), std::string::npos);
}

TEST_F(ImportRun, AFileTooLargeForTheServersPacketLimitIsRefusedBeforeItIsRead) {
    const std::string limit = m_admin.scalar("select @@global.max_allowed_packet");
    // A new global limit applies to connections opened from now on, such as the one planOfFolder
    // makes. It outlives the test's connections, hence the guard that puts the old value back
    // however the test ends.
    m_admin.execute("set global max_allowed_packet=65536");
    const ScopeGuard restore([&] { m_admin.execute("set global max_allowed_packet=" + limit); });
    // The file itself is smaller than the limit of 65536 bytes; only its Base64 text is not.
    std::vector<std::uint8_t> large(60000, 0);
    large[0] = 0xFF; // a JPEG by its first bytes
    large[1] = 0xD8;
    large[2] = 0xFF;
    m_folder.addBytes("103.jpg", large);
    m_folder.addJpeg("103 (2).jpg", 1);
    const Plan plan = planOfFolder();
    ASSERT_EQ(plan.rows.size(), 2u);
    // Rows come in name order, and a space sorts before a full stop.
    EXPECT_EQ(plan.rows[0].file.path.filename(), "103 (2).jpg");
    EXPECT_EQ(plan.rows[0].status, RowStatus::Ready)
        << "a file too large takes no product from one that fits";
    EXPECT_EQ(plan.rows[1].status, RowStatus::TooLarge);
    // 60000 bytes make 80000 Base64 characters. The other 2104 equal a two-byte line break at each
    // of the 1052 joins between lines of 76 characters.
    EXPECT_EQ(statusNote(plan, plan.rows[1]),
              "o arquivo tem 60000 bytes, que em texto ocupam 82104 bytes, e o "
              "servidor aceita no máximo 65536 bytes (max_allowed_packet)");
}

TEST_F(ImportRun, StoresEachPictureAsTheDetailsPageWouldAndUndoPutsEveryRowBack) {
    const std::string before = pictureRows(m_admin);
    // The files meet each state a product can start from: no row (103, 108 and 109), empty text
    // (105), NULL (106), a picture (102) and text that is no picture (107). Undo has to bring back
    // each of them.
    const fs::path inserted = m_folder.addJpeg("103.jpg", 1);
    const fs::path filled = m_folder.addBmp("105.bmp", 2);
    const fs::path nullFilled = m_folder.addJpeg("106.jpg", 3);
    const fs::path replacing = m_folder.addJpeg("SHA-400.jpg", 4);
    const fs::path photo = m_folder.addPhoto("108.jpg", 1200, 900); // read in several pieces
    const fs::path largeHeader =
        m_folder.addJpegWithLargeHeader("109.jpg", 5);           // its header is past the first
    const fs::path converted = m_folder.addPng("MAS-PA.png", 6); // replaces a text that is no picture
    m_folder.addJpeg("101.jpg", 5);                              // has a picture and stays with it
    Plan plan = planOfFolder();
    plan.replaceExisting = true;
    // The row's own choice outweighs the plan's, so this product's picture must come through the
    // run untouched.
    rowNamed(plan, "101.jpg").replace = false;
    const std::string shampooBefore = firstPictureText(m_admin, fixture::shampooTwoPictures);
    const std::string soapBefore = firstPictureText(m_admin, fixture::soapJpeg);

    const RunResult result = run(plan);
    EXPECT_EQ(result.stopMessage, "");
    for (const auto& [file, code] : std::vector<std::pair<fs::path, int>>{{inserted, 103},
                                                                          {filled, 105},
                                                                          {nullFilled, 106},
                                                                          {replacing, 102},
                                                                          {photo, 108},
                                                                          {largeHeader, 109},
                                                                          {converted, 107}})
        EXPECT_EQ(firstPictureText(m_admin, code), storedText(file)) << file;
    EXPECT_EQ(firstPictureText(m_admin, fixture::soapJpeg), soapBefore);
    // Two rows belong to product 102 and one each to 105 and 106.
    EXPECT_EQ(m_admin.scalar("select count(*) from beleza.fotoproduto where codprod in (102,105,106)"), "4")
        << "rows that existed are written over, none added";
    EXPECT_EQ(resultOf(plan, result, "103.jpg").outcome, FileOutcome::Stored);
    EXPECT_EQ(resultOf(plan, result, "105.bmp").previous, PreviousPicture::Empty);
    EXPECT_EQ(resultOf(plan, result, "106.jpg").previous, PreviousPicture::Null);
    const FileResult& replaced = resultOf(plan, result, "SHA-400.jpg");
    ASSERT_EQ(replaced.outcome, FileOutcome::Replaced);
    // The kept file is named after the product's number, not after the imported SHA-400.jpg.
    // Loading it gives back the text the row had before.
    EXPECT_EQ(replaced.keptFile.filename(), "102.jpg");
    EXPECT_EQ(images::Base64FromGraphic(images::loadPictureFile(replaced.keptFile)), shampooBefore);
    EXPECT_EQ(resultOf(plan, result, "101.jpg").outcome, FileOutcome::NotWritten);
    const ReportSummary summary = summarize(plan, result);
    // Filling an empty or NULL foto counts as stored, along with the new rows: 103, 105, 106, 108
    // and 109. Products 102 and 107 count as replaced, the latter although its old text was no
    // picture.
    EXPECT_EQ(summaryText(summary), "5 gravadas, 2 substituídas, 1 ignoradas, 0 com falha");

    const fs::path report = m_folder.path() / "relatorio.csv";
    writeReportCsv(report, plan, result);
    catalog::Connection connection;
    const std::vector<UndoResult> undone = undoImport(connection, report);
    ASSERT_EQ(undone.size(), 7u);
    for (const UndoResult& undo : undone) {
        // Rows that were there before the import get their old value back; those it inserted are
        // deleted. The report has eight files, but 101.jpg was not written and so has nothing to
        // undo.
        const bool hadRow = undo.code == 102 || undo.code == 105 || undo.code == 106 || undo.code == 107;
        EXPECT_EQ(undo.outcome, hadRow ? UndoOutcome::Restored : UndoOutcome::Removed) << undo.file;
    }
    // The snapshot includes each row's number, so this also shows that old rows were changed in
    // place and not deleted and added again.
    EXPECT_EQ(pictureRows(m_admin), before) << "every row as it was, NULL and empty text included";
}

TEST_F(ImportRun, UndoLeavesAPictureChangedSinceTheImport) {
    m_folder.addJpeg("103.jpg", 1);
    m_folder.addJpeg("108.jpg", 2);
    const Plan plan = planOfFolder();
    const RunResult result = run(plan);
    const fs::path report = m_folder.path() / "relatorio.csv";
    writeReportCsv(report, plan, result);
    // The row no longer holds the picture whose digest the report recorded, and undoing it would
    // destroy someone's later work.
    m_admin.execute("update beleza.fotoproduto set foto='outra' where codprod=108");

    catalog::Connection connection;
    const std::vector<UndoResult> undone = undoImport(connection, report);
    ASSERT_EQ(undone.size(), 2u);
    EXPECT_EQ(undone[0].outcome, UndoOutcome::Removed);
    EXPECT_EQ(undone[1].outcome, UndoOutcome::Skipped);
    EXPECT_EQ(undone[1].message, "a imagem foi alterada depois da importação; ela foi mantida");
    EXPECT_EQ(firstPictureText(m_admin, 108), "outra");
    EXPECT_EQ(m_admin.scalar("select count(*) from beleza.fotoproduto where codprod=103"), "0");
}

TEST_F(ImportRun, UndoActsOnlyOnLinesTheImportWroteAndSealed) {
    // The pictures have a folder of their own here, apart from m_folder, where the report goes, so
    // the scan meets nothing but pictures.
    test::ImportFolder pictures;
    pictures.addJpeg("103.jpg", 1);
    pictures.addJpeg("108.jpg", 2);
    const fs::path report = m_folder.path() / "lote.csv";
    importWithReport(pictures, report);
    const std::string soapRow = m_admin.scalar("select codigo from beleza.fotoproduto where codprod=" +
                                               std::to_string(fixture::soapJpeg) + " limit 1");
    const std::string soapRowsBefore = rowsOf(fixture::soapJpeg);
    struct stat status {};
    ASSERT_EQ(::stat(report.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "other users of the machine cannot read the report";

    // Line 108 made to name another product's row, as a hand-made line would.
    editReport(report, [&](std::vector<std::vector<std::string>>& records) {
        // Columns are found by their name in the header, so the edit does not depend on their
        // order. The reference stays good because the loop changes records without adding or
        // removing any.
        const auto& header = records.front();
        const auto at = [&](std::string_view name) {
            return std::find(header.begin(), header.end(), name) - header.begin();
        };
        for (auto& record : records)
            if (record[at(reportColumn::file)].ends_with("108.jpg")) {
                // Product, row number and digest all agree with a row that really exists, so a
                // check against the database would pass. Only the line's seal can show that it was
                // changed.
                record[at(reportColumn::product)] = std::to_string(fixture::soapJpeg);
                record[at(reportColumn::pictureRow)] = soapRow;
                record[at(reportColumn::digest)] =
                    m_admin.scalar("select sha2(foto,256) from beleza.fotoproduto where codigo=" + soapRow);
            }
    });
    catalog::Connection connection;
    const std::vector<UndoResult> undone = undoImport(connection, report);
    ASSERT_EQ(undone.size(), 2u);
    EXPECT_EQ(undone[0].outcome, UndoOutcome::Removed) << "an untouched line is still undone";
    EXPECT_EQ(undone[1].outcome, UndoOutcome::Skipped);
    EXPECT_EQ(undone[1].message, changedLineText);
    EXPECT_EQ(rowsOf(fixture::soapJpeg), soapRowsBefore);

    // A report without seals, as written before reports were sealed.
    editReport(report, [](std::vector<std::vector<std::string>>& records) {
        // The seal is the last column, so this takes it from the header and from each line alike.
        for (auto& record : records)
            record.pop_back();
    });
    // Taken after the first undo, which has already removed 103's picture. The refusal must cover
    // the whole report and change nothing more.
    const std::string before = pictureRows(m_admin);
    try {
        undoImport(connection, report);
        ADD_FAILURE() << "an unsealed report was undone";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("não tem a coluna assinatura"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pictureRows(m_admin), before);
}

TEST_F(ImportRun, AKeptPictureThatIsNoLongerAPlainFileIsRefusedWithoutLockingItsRow) {
    test::ImportFolder pictures;
    pictures.addJpeg("SHA-400.jpg", 4);
    const fs::path report = m_folder.path() / "lote.csv";
    const RunResult result = importWithReport(pictures, report, true);
    const fs::path kept = result.files.at(0).keptFile;
    // Without a kept file the steps below would swap nothing, so the test stops here. Replacing
    // was asked for because product 102 already has a picture.
    ASSERT_FALSE(kept.empty());
    fs::remove(kept);
    ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0) << "a pipe would hang a reader waiting for its writer";
    const std::string before = pictureRows(m_admin);

    catalog::Connection connection;
    const std::vector<UndoResult> undone = undoImport(connection, report);
    ASSERT_EQ(undone.size(), 1u);
    // The old picture can come only from the kept file, so this line fails and the imported
    // picture stays in the row.
    EXPECT_EQ(undone[0].outcome, UndoOutcome::Failed);
    EXPECT_NE(undone[0].message.find("não é um arquivo comum"), std::string::npos) << undone[0].message;
    EXPECT_EQ(pictureRows(m_admin), before);
}

TEST_F(ImportRun, UndoingTheEarlierOfTwoImportsNamesTheLaterOneToUndoFirst) {
    test::ImportFolder first;
    first.addJpeg("103.jpg", 1);
    first.addJpeg("108.jpg", 2);
    test::ImportFolder second;
    second.addJpeg("103.jpg", 3);
    const fs::path earlier = m_folder.path() / "primeira.csv";
    const fs::path later = m_folder.path() / "segunda.csv";
    importWithReport(first, earlier);
    // The first import has given product 103 a picture, so the second has to be allowed to replace
    // it. It does not touch 108.
    importWithReport(second, later, true);

    catalog::Connection connection;
    const std::vector<UndoResult> undone = undoImport(connection, earlier);
    ASSERT_EQ(undone.size(), 2u);
    // Product 103 now holds the second import's picture, so the first report no longer describes
    // its row. Product 108 still matches and is undone in the same call, as each line is judged by
    // itself.
    EXPECT_EQ(undone[0].outcome, UndoOutcome::Skipped);
    EXPECT_EQ(undone[0].laterReport, later);
    EXPECT_EQ(undone[1].outcome, UndoOutcome::Removed);
    EXPECT_TRUE(undone[1].laterReport.empty());
    EXPECT_EQ(laterImportAdvice(undone), "1 produto ficou com a imagem de uma importação posterior: desfaça "
                                         "primeiro a do relatório " +
                                             later.string() + " e depois desfaça esta de novo");

    // In the right order both come undone.
    EXPECT_EQ(undoImport(connection, later).at(0).outcome, UndoOutcome::Restored);
    // Undoing the later import put the first one's picture back, so the earlier report matches its
    // row again and can remove it.
    EXPECT_EQ(undoImport(connection, earlier).at(0).outcome, UndoOutcome::Removed);
    EXPECT_EQ(m_admin.scalar("select count(*) from beleza.fotoproduto where codprod in (103,108)"), "0");
}

TEST_F(ImportRun, AProductChangedBetweenThePreviewAndItsWritingIsLeftAsItIs) {
    m_folder.addJpeg("103.jpg", 1);
    m_folder.addJpeg("COL-100.jpg", 2);
    m_folder.addJpeg("108.jpg", 3);
    m_folder.addJpeg("MAS-PA.jpg", 4);
    const fs::path vanished = m_folder.addJpeg("109.jpg", 5);
    Plan plan = planOfFolder();
    plan.replaceExisting = true;
    // Each change breaks something else that the preview relied on: the product itself, the
    // reference its name matched, the lack of a picture, and the file. MAS-PA.jpg is left alone,
    // to show that the rest of the run still goes through.
    m_admin.execute("delete from beleza.cadprod where codprod=103");
    m_admin.execute("update beleza.cadprod set Referencia='COL-200' where codprod=106");
    m_admin.execute("insert into beleza.fotoproduto (codprod,foto) values (108,'chegou antes')");
    fs::remove(vanished);

    const RunResult result = run(plan);
    EXPECT_EQ(resultOf(plan, result, "103.jpg").message, "o produto não existe mais");
    EXPECT_EQ(resultOf(plan, result, "COL-100.jpg").message,
              "o produto mudou desde a prévia: o nome do arquivo não o encontra mais");
    // Replacing is switched on, and still the picture is kept: the preview showed this product
    // without one, so nobody agreed to lose it.
    EXPECT_EQ(resultOf(plan, result, "108.jpg").message,
              "o produto ganhou uma imagem depois da prévia; ela foi mantida");
    EXPECT_EQ(resultOf(plan, result, "109.jpg").outcome, FileOutcome::Failed);
    EXPECT_TRUE(resultOf(plan, result, "109.jpg").message.starts_with("o arquivo sumiu"))
        << "the run goes on";
    EXPECT_EQ(resultOf(plan, result, "MAS-PA.jpg").outcome, FileOutcome::Replaced);
    EXPECT_EQ(m_admin.scalar("select count(*) from beleza.fotoproduto where codprod in (103,109)"), "0");
    // The foto of product 106 was NULL and has to remain without text.
    EXPECT_EQ(m_admin.scalar("select foto from beleza.fotoproduto where codprod=106"), "");
    EXPECT_EQ(firstPictureText(m_admin, 108), "chegou antes");
}

TEST_F(ImportRun, CancelAndStopNowEndTheRunAfterTheFileWritten) {
    for (const int code : {103, 108, 109})
        m_folder.addJpeg(std::to_string(code) + ".jpg", code);
    const Plan plan = planOfFolder();
    for (const bool now : {false, true}) {
        SCOPED_TRACE(now ? "stop now" : "cancel");
        // The first pass stores 103's picture, so the catalogue is put back for the second. That
        // also keeps the plan valid, since it was made against this same fixture.
        seed::loadFixture(m_admin);
        std::stop_source stop;
        // The callback asks for a stop the first time it is called. One pass hands the token over
        // as `cancel` and the other as `stopNow`, with a token that never stops in the other
        // place.
        const RunResult result = run(
            plan, [&](const RunProgress&) { stop.request_stop(); },
            now ? std::stop_token() : stop.get_token(), now ? stop.get_token() : std::stop_token());
        EXPECT_TRUE(result.cancelled);
        // The request comes while the first file is being dealt with, and that file is still
        // finished. Both ways of stopping must leave the same result: one picture stored and the
        // others marked as not reached.
        EXPECT_EQ(resultOf(plan, result, "103.jpg").outcome, FileOutcome::Stored);
        EXPECT_EQ(resultOf(plan, result, "108.jpg").message,
                  "a importação foi cancelada antes deste arquivo");
        EXPECT_EQ(m_admin.scalar(
                      "select group_concat(codprod) from beleza.fotoproduto where codprod in (103,108,109)"),
                  "103");
    }
}

// A pipe put where a listed picture was, or a link to one, is refused by the barcodes' search and by the run
// at once: neither waits for a writer that never comes.
TEST_F(ImportRun, AFileSwappedForAPipeAfterTheScanIsRefusedNotWaitedOn) {
    m_folder.addBytes("103.jpg", photoShowing({fixture::nailPolishEmptyFoto}));
    const fs::path linked = m_folder.addJpeg("108.jpg", 2);
    // Scanned before the swap, so both entries were recorded while they were still ordinary
    // pictures.
    const std::vector<ScanEntry> scanned = scanFolder(m_folder.path()).entries;
    const fs::path pipe = m_folder.path() / "103.jpg";
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The second name becomes a link to the pipe, which checks that the target is judged and not
    // the link.
    fs::remove(linked);
    fs::create_symlink(pipe, linked);

    const barcode::BarcodeSearch search(QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit);
    catalog::Connection connection;
    Plan plan = makePlan(connection, scanned, {&search, {}, {}});
    plan.replaceExisting = true;
    for (const PlanRow& row : plan.rows)
        EXPECT_NE(row.photo.note.find("não é um arquivo comum"), std::string::npos) << row.file.path;

    const std::string before = pictureRows(m_admin);
    const RunResult result = run(plan);
    for (const char* name : {"103.jpg", "108.jpg"}) {
        EXPECT_EQ(resultOf(plan, result, name).outcome, FileOutcome::Failed) << name;
        EXPECT_EQ(resultOf(plan, result, name).message,
                  "o arquivo sumiu ou não pode mais ser lido: não é um arquivo comum")
            << name;
    }
    EXPECT_EQ(pictureRows(m_admin), before);
}

TEST_F(ImportRun, AServerLostMidRunStopsItAndTheReportSaysExactlyWhatWasStored) {
    for (const int code : {103, 108, 109})
        m_folder.addJpeg(std::to_string(code) + ".jpg", code);
    const Plan plan = planOfFolder();
    bool stopped = false;
    const RunResult result = run(plan, [&](const RunProgress&) {
        // exchange returns the old value and sets the flag, so the server is stopped once, on the
        // first progress call, however many follow.
        if (!std::exchange(stopped, true))
            runServerScript("stop");
    });
    // The server is brought back before anything is checked, since the queries below and the
    // fixture's destructor need it.
    runServerScript("start");
    m_admin.reconnect();
    EXPECT_TRUE(result.stopMessage.starts_with("A conexão com o servidor caiu")) << result.stopMessage;
    // Each result is compared with what the database really holds, so a picture that was committed
    // but reported as not written would show up here, and so would the reverse.
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const int code = plan.productOf(plan.rows[i])->code;
        const bool stored =
            !m_admin.scalar("select codigo from beleza.fotoproduto where codprod=" + std::to_string(code))
                 .empty();
        EXPECT_EQ(result.files[i].outcome == FileOutcome::Stored, stored) << code;
        // A file that was not written has to say why, so that the report leaves no line
        // unexplained.
        if (result.files[i].outcome == FileOutcome::NotWritten) {
            EXPECT_FALSE(result.files[i].message.empty()) << code;
        }
    }
    EXPECT_EQ(result.files[0].outcome, FileOutcome::Stored);
    EXPECT_EQ(summarize(plan, result).notDone, 2u);
}

TEST_F(ImportRun, AWriteWhoseCommitWasLostIsAskedOfTheServerOnceItIsBack) {
    m_folder.addJpeg("103.jpg", 1);
    const Plan plan = planOfFolder();
    const FileResult stored = run(plan).files.at(0);
    ASSERT_EQ(stored.outcome, FileOutcome::Stored);
    // Copies a finished result and clears its row number, which gives what a run knows when the
    // connection drops at the commit: the product and the picture's digest, but not the row.
    FileResult intended = stored;
    intended.pictureRow = 0;

    catalog::Connection connection;
    // The product's row holds a picture with the intended digest, so the write did arrive, and the
    // check fills in the row number that undo will need.
    const FileResult found = checkInterruptedWrite(connection, 103, intended);
    EXPECT_EQ(found.outcome, FileOutcome::Stored);
    EXPECT_EQ(found.pictureRow, stored.pictureRow);
    // With a digest the stored picture does not have, the row that is found cannot be this
    // write's.
    intended.digest = std::string(64, '0');
    EXPECT_EQ(checkInterruptedWrite(connection, 103, intended).outcome, FileOutcome::NotWritten);

    // Closing the connection first makes the check open a new one, which cannot work while the
    // server is down.
    connection.disconnect();
    runServerScript("stop");
    const FileResult unknown = checkInterruptedWrite(connection, 103, intended);
    // Started again before the checks, so that a failed one cannot leave the server down for the
    // next test.
    runServerScript("start");
    m_admin.reconnect();
    // With no server to ask, the outcome stays open: calling it stored or not written would be a
    // guess.
    EXPECT_EQ(unknown.outcome, FileOutcome::Unknown);
    EXPECT_TRUE(unknown.message.starts_with("a conexão caiu durante a gravação")) << unknown.message;
}

} // namespace
