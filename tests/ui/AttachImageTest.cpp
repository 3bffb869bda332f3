/*
 * Exercises attaching a picture file to a product, from the file on disk through the window to the
 * server's picture table, and checks what is stored, staged and shown after success, refusal,
 * cancellation or a lost server. The fixture is loaded again before each test and data row. A test
 * writes a picture file, opens a window, double-clicks a product and calls attach with the path,
 * after queuing any answers the questions will need. The dialogs record their messages, questions
 * and filters, m_admin reads the database apart from the window, and m_log counts the list
 * searches. The last test opens the desktop's picture dialog directly, without the window.
 */
#include "ConvertibleFiles.h"
#include "FixtureWindow.h"
#include "ServerLog.h"
#include "WindowTestMain.h"
#include "app/QtDialogs.h"
#include "catalog/Query.h"
#include "images/AttachSettings.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"
#include "seed/BarcodePhotos.h"
#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"
#include "seed/SeedConnection.h"
#include "ui/DeferredTextEdit.h"
#include "ui/ImageControl.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

using namespace quelmora;
using quelmora::seed::exifWithOrientation;
using quelmora::seed::withApp1;
namespace fixture = seed::fixture;

namespace {

// Pairs of description and patterns, all separated by "|". The repeated patterns and the trailing
// ";" are part of the expected text: the dialog test checks that the repeats survive the
// translation to Qt's form and that the empty last pattern does not.
const QString pictureFilter =
    QStringLiteral("TODAS Bitmaps e JPEG|*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;|JPEG Image File (*.jpeg)|*.jpeg|"
                   "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg");

// What the window's picture-open dialog offers: the JPEG and bitmap entries, then the converted kinds.
const QString attachFilter =
    pictureFilter +
    QStringLiteral("|Outras imagens (convertidas para JPEG)|*.png;*.webp;*.gif;*.tif;*.tiff;*.heic;*.heif");

// Already quoted as user and host, so that it goes into CREATE, GRANT and DROP statements as it
// stands. The bare name returned by readOnlyUser has to stay the same as the user part here.
const std::string readOnlyAccount = "'vendedor'@'localhost'";

// Two clearly different colours, so that a test can tell the newly attached picture from one
// attached earlier even after JPEG has shifted the values a little.
const QColor magenta{200, 0, 200};
const QColor cyan{0, 190, 190};

// The 80 by 60 size is relied on elsewhere: stored pictures are decoded at that size, the
// reduction offer must name 80×60 pixels, and the dialog preview must come out at 200 by 150.
QImage solid(const QColor& colour) {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The left half transparent, the right half `colour`.
QImage halfTransparent(const QColor& colour) {
    // The format needs an alpha channel, or the transparent half would be lost before the file is
    // written. Columns 0 to 39 stay transparent and 40 to 79 take the colour, which is why the
    // conversion test samples x = 20 and x = 60.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, colour);
    return image;
}

// A JPEG whose header reads but whose quantization tables are left out: it loads, and decoding it fails.
std::vector<std::uint8_t> undecodableJpeg(const std::vector<std::uint8_t>& jpeg) {
    // The two bytes of the start marker have no length field, so they are copied before the walk
    // over the segments begins. The input must be a well-formed JPEG.
    std::vector<std::uint8_t> kept(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    // Each segment is FF, a marker byte and a big-endian length that counts its own two bytes but
    // not the marker. A length of 00 43 is 67, so the next segment starts 69 bytes further on. The
    // walk ends at the scan marker DA, because compressed data follows it and can no longer be
    // stepped over by lengths.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (jpeg[at + 1] != 0xDB)
            kept.insert(kept.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                        jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    // The scan header, the compressed data and the end marker are kept unchanged, so the missing
    // tables (marker DB) are the only difference from the input.
    kept.insert(kept.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return kept;
}

} // namespace

// Qt Test runs the private slots; one whose name ends in _data supplies the rows for the slot of
// the same name without the ending. The helpers above the slots are ordinary members, so they are
// not run as tests. A failed QCOMPARE or QVERIFY returns from the slot at once, so anything a test
// must undo belongs in a scope guard.
class AttachImageTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_files;

    // Returns the full path once the file is closed, so the window can open it straight away. A
    // name used before is overwritten, and a name with a folder in it needs that folder to exist
    // already. Failure throws instead of using QVERIFY, which would only leave this helper and not
    // the test.
    QString write(const QString& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }

    // JPEG is lossy, so tests compare shown colours through closeTo, while stored JPEG files are
    // compared exactly, as encoded bytes.
    std::vector<std::uint8_t> jpegFile(const QColor& colour) { return seed::encodeJpeg(solid(colour), 95); }
    // The picture is written to memory first so that a caller gets plain bytes, which it can pass
    // to write under whatever name it likes.
    std::vector<std::uint8_t> pngFile(const QColor& colour) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !solid(colour).save(&buffer, "PNG"))
            throw std::runtime_error("cannot make a PNG file");
        return {png.begin(), png.end()};
    }

    // The stored picture rows of a product, in the order the server keeps them, as "codigo" texts.
    QStringList pictureRows(int codprod) {
        // With no rows GROUP_CONCAT gives NULL, which arrives here as an empty text. It is handled
        // apart because splitting an empty text would give a list with one empty entry, and a
        // product without a picture would then seem to have one row.
        const std::string codes = m_admin.scalar(
            "SELECT GROUP_CONCAT(codigo ORDER BY codigo) FROM beleza.fotoproduto WHERE codprod=" +
            std::to_string(codprod));
        return codes.empty() ? QStringList() : QString::fromStdString(codes).split(u',');
    }
    // Reads through m_admin and not through the window, so a test sees what the server holds
    // whatever the window's dataset and image controls show. The code comes from pictureRows.
    std::string foto(const QString& codigo) {
        return m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codigo=" + codigo.toStdString());
    }
    // Every picture row, as code, product and a digest of the picture.
    std::string everyStoredPicture() {
        // A row added, removed, given to another product or given another picture changes this
        // text, so one comparison before and after shows that a refused attach touched no product
        // at all. The digest keeps the text short where the pictures are large.
        return m_admin.scalar(
            "SELECT GROUP_CONCAT(codigo, ':', codprod, ':', MD5(foto) ORDER BY codigo) FROM "
            "beleza.fotoproduto");
    }
    // A user who may read the catalogue but not change it, with the password the option file gives.
    std::string readOnlyUser() {
        // The test replaces only the user name in the connection options, so the account must
        // accept the password that the option file gives. With SELECT alone the window can open
        // and show its lists, while the server refuses an INSERT or UPDATE. The caller has to drop
        // the account afterwards.
        const std::string password = test::optionFilePassword();
        m_admin.execute("CREATE USER " + readOnlyAccount + " IDENTIFIED BY '" + m_admin.escape(password) +
                        "'");
        m_admin.execute("GRANT SELECT ON beleza.* TO " + readOnlyAccount);
        return "vendedor";
    }
    // Counts the rows of all products, so a picture stored under the wrong product is noticed too.
    int allPictureRows() { return std::stoi(m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto")); }

    // The listing preview shows `colour` for the list's current product.
    bool previewShows(const QColor& colour) {
        // Image1 is read while its page is in front, and the result is kept before the pages
        // change again. TabSheet1 is current afterwards whatever was current before, so a test
        // that checks which page an attach ends on must do so before calling this.
        m_fw->window.PageControl1->setCurrentWidget(m_fw->window.TabSheet2);
        const bool shows = test::closeTo(test::shownColour(m_fw->window.Image1), colour);
        m_fw->window.PageControl1->setCurrentWidget(m_fw->window.TabSheet1);
        return shows;
    }

private slots:
    // Each picture file goes into this folder, so a failure here stops the run before any test
    // tries to write.
    void initTestCase() { QVERIFY(m_files.isValid()); }

    // Runs before each test and each data row. The log is cleared after the fixture is loaded, so
    // a test starts from an empty log and from the same stored pictures.
    void init() {
        seed::loadFixture(m_admin);
        m_log.clear();
    }

    // Runs after a failed test as well, so no window is left for the next one. Scope guards inside
    // a test have already run by then, while the window still existed.
    void cleanup() { m_fw.reset(); }

    // JPEG files keep their bytes; a BMP is written anew from its bitmap and shown through the BMP reader.
    void thePictureIsStoredShownAndTheListReturnsToTheProduct_data() {
        // rowsBefore decides what the attach must do: with 0 it adds a row, with 1 or 2 it changes
        // the first. The test checks the count against the fixture first, so a changed fixture
        // shows up as that and not as a storing error.
        QTest::addColumn<int>("codprod");
        QTest::addColumn<bool>("bmp");
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("JPEG, product without a picture: a new row")
            << fixture::conditionerNoPicture << false << 0;
        QTest::newRow("JPEG, product with a picture: updated in place") << fixture::soapJpeg << false << 1;
        QTest::newRow("BMP, product with two pictures: the first updated")
            << fixture::shampooTwoPictures << true << 2;
    }
    void thePictureIsStoredShownAndTheListReturnsToTheProduct() {
        QFETCH(int, codprod);
        QFETCH(bool, bmp);
        QFETCH(int, rowsBefore);
        const QStringList before = pictureRows(codprod);
        QCOMPARE(before.size(), rowsBefore);
        // Only the product with two rows has an index 1 to read; for the others the list is too
        // short.
        const std::string otherRowBefore = rowsBefore == 2 ? foto(before[1]) : std::string();
        const auto bytes = bmp ? seed::encodeBmp(solid(magenta)) : jpegFile(magenta);
        const QString file = write(bmp ? "magenta.bmp" : "magenta.jpg", bytes);

        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(codprod);
        // Drops what the window's opening and the double-click logged, so the single search
        // expected below is the list being read again after the store.
        m_log.clear();
        fw.attach(file);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(fw.dialogs.pictureFilters, std::vector<QString>{attachFilter});
        QVERIFY(fw.dialogs.questions.empty());
        const QStringList after = pictureRows(codprod);
        // 0 rows become 1, while 1 and 2 stay as they were. Comparing the codes as well proves an
        // update in place, since a deleted and inserted row would have a new code.
        QCOMPARE(after.size(), std::max(rowsBefore, 1));
        if (rowsBefore > 0)
            QCOMPARE(after, before);
        const std::string stored = foto(after[0]);
        if (bmp) {
            // A BMP is not compared with the file's bytes, because it is written anew. Its pixels
            // must still match exactly, as no lossy step lies between the bitmap and the stored
            // text.
            const QImage decoded =
                images::pictureFromBase64(stored, QSize(80, 60)).imageCovering(QSize(80, 60));
            QCOMPARE(decoded.pixelColor(40, 30), magenta);
            // "B" and "M" are 42 and 4D in hexadecimal. Their first twelve bits, 010000 and
            // 100100, are 16 and 36, which base64 writes as "Q" and "k". The third character
            // already depends on the next byte, so it is left out.
            QVERIFY(stored.starts_with("Qk")); // "BM"
        } else {
            QCOMPARE(stored, images::EncodeBase64(bytes));
        }
        if (rowsBefore == 2)
            QCOMPARE(foto(after[1]), otherRowBefore);
        QCOMPARE(window.imgToStr64->text(), stored);

        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
        QCOMPARE(m_log.searches(), 1);
        QCOMPARE(window.DBText1->text(), QString::number(codprod));
        // Comes last because previewShows changes the current page, which is checked above.
        QVERIFY(previewShows(magenta));
    }

    void twoAttachesInARowAddThenUpdateTheSameRow() {
        test::FixtureWindow& fw = openWindow();
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const auto first = jpegFile(magenta);
        const auto second = jpegFile(cyan);
        fw.attach(write("first.jpg", first));
        const QStringList rows = pictureRows(fixture::conditionerNoPicture);
        QCOMPARE(rows.size(), 1);
        fw.attach(write("second.jpg", second));
        // The same list of codes shows that the second attach found the row the first one added. A
        // dataset still believing that the product has no picture would add a second row.
        QCOMPARE(pictureRows(fixture::conditionerNoPicture), rows);
        QCOMPARE(foto(rows[0]), images::EncodeBase64(second));
        QVERIFY(test::closeTo(test::shownColour(fw.window.img2), cyan));
        QVERIFY(fw.dialogs.messages.empty());
    }

    void cancellingTheDialogChangesNothing() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        fw.attach(write("kept.jpg", jpegFile(cyan)));
        // The first attach fills the staged text and img1, so that the checks below would notice a
        // cancelled dialog clearing or replacing them. With both empty from the start they would
        // prove little.
        const std::string staged = window.imgToStr64->text();
        const int rows = allPictureRows();
        m_log.clear();

        // An empty path stands for a dialog closed without a choice. The filter count of 2, one
        // for each attach, proves that the dialog did open this time.
        fw.attach(QString());
        QCOMPARE(fw.dialogs.pictureFilters.size(), 2u);
        QVERIFY(fw.dialogs.messages.empty());
        QCOMPARE(window.imgToStr64->text(), staged);
        QCOMPARE(images::Base64FromGraphic(window.img1->picture()), staged);
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        QCOMPARE(allPictureRows(), rows);
        QCOMPARE(m_log.searches(), 0);
    }

    // A JPEG whose header reads loads and is encoded, but cannot be shown: nothing is stored, and the next
    // attach starts again from the product's stored rows.
    void anUndecodableJpegIsRefusedWhenShownAndTheNextAttachStartsAfresh() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const auto undecodable = undecodableJpeg(jpegFile(cyan));
        const QString file = write("no-quantization.jpg", undecodable);
        m_log.clear();

        fw.attach(file);
        QCOMPARE(fw.dialogs.messages.size(), 1u);
        QCOMPARE(fw.dialogs.messages[0].icon, app::MessageIcon::Error);
        // Loading and encoding come before showing, so the staged text already holds the broken
        // picture when the refusal comes. The dataset is likewise left in Insert, which is the
        // state the second attach has to recover from.
        QCOMPARE(window.imgToStr64->text(), images::EncodeBase64(undecodable));
        QVERIFY(pictureRows(fixture::conditionerNoPicture).isEmpty());
        QVERIFY(test::showsNothing(window.img2));
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Insert);
        QCOMPARE(m_log.searches(), 0);

        const auto jpeg = jpegFile(magenta);
        fw.attach(write("after-undecodable.jpg", jpeg));
        // Still the one message from the first attach. A single row afterwards shows that the
        // insert left pending was not stored along with the new one.
        QCOMPARE(fw.dialogs.messages.size(), 1u);
        const QStringList rows = pictureRows(fixture::conditionerNoPicture);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(foto(rows[0]), images::EncodeBase64(jpeg));
    }

    void aDoubleClickDiscardsTheChangeAFailedAttachLeft() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        const std::string before = foto(pictureRows(fixture::soapJpeg)[0]);
        fw.attach(write("pending.jpg", undecodableJpeg(jpegFile(cyan))));
        // This product has a row, so the failed attach leaves the dataset in Edit, where a product
        // without a picture would leave it in Insert.
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Edit);

        fw.doubleClickProduct(fixture::soapJpeg);
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        // The field is compared as well as the server's row, because the pending value lived only
        // in the window's dataset; the state alone would not show that it was replaced.
        QCOMPARE(window.qryImagePro.fieldByName("foto").text(), before);
        QCOMPARE(foto(pictureRows(fixture::soapJpeg)[0]), before);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
    }

    // The picture goes to the product that the page names: the list's current one. Its rows are read first
    // when the details page was opened for another product, or not opened at all.
    void thePictureGoesToTheProductThePageNames_data() {
        QTest::addColumn<bool>("openedFirst");
        QTest::newRow("the list moved after the double-click") << true;
        QTest::newRow("no double-click since the window opened") << false;
    }
    void thePictureGoesToTheProductThePageNames() {
        QFETCH(bool, openedFirst);
        const std::string soapBefore = foto(pictureRows(fixture::soapJpeg)[0]);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        if (openedFirst)
            fw.doubleClickProduct(fixture::soapJpeg);
        // Moves only the list's cursor. In the first data row the details dataset still holds the
        // soap's picture row, and storing without reading again would overwrite that picture,
        // which the comparison with soapBefore would catch.
        window.qryLista.moveTo(fw.rowOf(fixture::conditionerNoPicture));
        QCOMPARE(window.DBText1->text(), QString::number(fixture::conditionerNoPicture));

        const auto jpeg = jpegFile(magenta);
        fw.attach(write("named.jpg", jpeg));
        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        const QStringList rows = pictureRows(fixture::conditionerNoPicture);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(foto(rows[0]), images::EncodeBase64(jpeg));
        QCOMPARE(pictureRows(fixture::soapJpeg).size(), 1);
        QCOMPARE(foto(pictureRows(fixture::soapJpeg)[0]), soapBefore);
        QCOMPARE(window.DBText1->text(), QString::number(fixture::conditionerNoPicture));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
    }

    void onAnEmptyListTheCommandIsRefusedBeforeTheDialog() {
        test::FixtureWindow& fw = openWindow();
        fw.doubleClickProduct(fixture::soapJpeg);
        // No fixture product matches this search text, so the list becomes empty while the details
        // page still shows the soap picked before. The refusal must leave that picture in place.
        fw.window.Edit1->setText(QStringLiteral("XYZ"));
        const int rows = allPictureRows();
        fw.attach(write("nowhere.jpg", jpegFile(cyan)));
        QCOMPARE(fw.messageTexts(),
                 QStringList{QStringLiteral(
                     "Nenhum produto na lista: escolha um produto antes de buscar a imagem.")});
        QVERIFY(fw.dialogs.pictureFilters.empty());
        QCOMPARE(allPictureRows(), rows);
        QVERIFY(test::closeTo(test::shownColour(fw.window.img2), fixture::soapColour));
    }

    // The server refuses the row: the error is shown in one plain box, nothing is stored anywhere, the
    // details page shows the picture the database holds (or none), the change is dropped, and the list is
    // still read again and put back on the product.
    void aRefusedStoreLeavesThePageAsTheDatabaseIs_data() {
        QTest::addColumn<QString>("refusal"); // a trigger that refuses, or a user without the right
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("shownAfter"); // invalid: no picture
        // %1 is the operation to refuse, and each row pairs it with a product that causes it: the
        // conditioner has no picture and leads to INSERT, the soap has one and leads to UPDATE.
        // The MESSAGE_TEXT given here is what must appear after "Erro: ".
        const QString trigger = QStringLiteral(
            "CREATE TRIGGER beleza.fotoproduto_closed BEFORE %1 ON beleza.fotoproduto FOR EACH ROW SIGNAL "
            "SQLSTATE '45000' SET MESSAGE_TEXT='Fotos bloqueadas'");
        QTest::newRow("a new picture, by a trigger")
            << trigger.arg("INSERT") << fixture::conditionerNoPicture << "Erro: Fotos bloqueadas" << QColor();
        QTest::newRow("a changed picture, by a trigger")
            << trigger.arg("UPDATE") << fixture::soapJpeg << "Erro: Fotos bloqueadas" << fixture::soapColour;
        // An empty refusal makes the test connect as the read-only user instead of creating a
        // trigger. The expected text is only the start of the server's message, which is why the
        // test uses startsWith.
        QTest::newRow("a new picture, by the user's rights")
            << QString() << fixture::conditionerNoPicture << "Erro: INSERT command denied" << QColor();
        QTest::newRow("a changed picture, by the user's rights")
            << QString() << fixture::soapJpeg << "Erro: UPDATE command denied" << fixture::soapColour;
    }
    void aRefusedStoreLeavesThePageAsTheDatabaseIs() {
        QFETCH(QString, refusal);
        QFETCH(int, product);
        QFETCH(QString, message);
        QFETCH(QColor, shownAfter);
        test::WindowOptions options;
        // The account must exist before openWindow connects with it, so both ways of refusing are
        // set up first.
        if (refusal.isEmpty())
            options.connection.user = readOnlyUser();
        else
            m_admin.execute(refusal.toStdString());
        // IF EXISTS lets the same guard serve the trigger rows, in which no account was created.
        // It also runs when a check below fails, so the next row can create the account again.
        const auto dropUser = qScopeGuard([&] { m_admin.execute("DROP USER IF EXISTS " + readOnlyAccount); });
        const std::string storedBefore = everyStoredPicture();
        test::FixtureWindow& fw = openWindow(std::move(options));
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(product);
        m_log.clear();
        fw.attach(write("refused.jpg", jpegFile(magenta)));

        QCOMPARE(fw.dialogs.messages.size(), 1u);
        QVERIFY2(fw.dialogs.messages[0].text.startsWith(message), qPrintable(fw.dialogs.messages[0].text));
        // A refusal by the server comes in a box without an icon, unlike a picture that cannot be
        // loaded or shown, which is reported with the Error icon.
        QCOMPARE(fw.dialogs.messages[0].icon, app::MessageIcon::None);
        QCOMPARE(fw.dialogs.messages[0].caption, QStringLiteral("Quelmora"));
        QCOMPARE(everyStoredPicture(), storedBefore);
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        if (shownAfter.isValid())
            QVERIFY(test::closeTo(test::shownColour(window.img2), shownAfter));
        else
            QVERIFY(test::showsNothing(window.img2));
        // The list is read again once even though nothing was stored, and it must come back to the
        // same product. The connection has to survive the refusal.
        QCOMPARE(m_log.searches(), 1);
        QCOMPARE(window.DBText1->text(), QString::number(product));
        QVERIFY(window.UniConnection1.isConnected());
    }

    // The server goes away while a large photo is being stored: one box says so, nothing is stored, and the
    // details page shows no picture, since what the database holds cannot be read. When the server is back,
    // the product has the picture it had.
    void aServerLostDuringALargeAttachShowsNothingThatIsNotStored() {
        // Set up before anything can fail, because the next test's fixture needs a running server.
        // On a passing run the server has already been started again below, so startServer must
        // also accept one that is running.
        const auto startAgain = qScopeGuard([this] { startServer(); });
        const auto photo = seed::encodeJpeg(seed::drawPhoto(9, 2400, 1800), 95);
        const QString file = write("large.jpg", photo);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        // A first attach makes the connection know the server's packet limit, so that the second reaches
        // the store before it finds the server gone.
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        fw.attach(write("first.jpg", jpegFile(cyan)));
        QVERIFY(fw.dialogs.messages.empty());
        // Taken after the first attach, so it includes the conditioner's new cyan picture and
        // differs from the bare fixture.
        const std::string storedBefore = everyStoredPicture();
        fw.doubleClickProduct(fixture::soapJpeg);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        // Stops the server while the file is being chosen: the soap's picture has been read and
        // shown by then, but the new one has not been sent. The page therefore has an old picture
        // that it must take away.
        fw.dialogs.whileChoosing = [] { stopServer(); };
        fw.attach(file);

        QCOMPARE(fw.dialogs.messages.size(), 1u);
        QVERIFY2(fw.dialogs.messages[0].text.startsWith(QStringLiteral("Erro: ")),
                 qPrintable(fw.dialogs.messages[0].text));
        QVERIFY(test::showsNothing(window.img2));
        // Closed and not Browse, as after a refusal, because the product's rows could not be read
        // again once the connection was gone.
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Closed);
        QVERIFY(!window.UniConnection1.isConnected());

        startServer();
        QCOMPARE(everyStoredPicture(), storedBefore);
        // The same window is used on purpose. It has just reported that it is not connected, so
        // this double-click also shows that it connects again without being reopened.
        fw.doubleClickProduct(fixture::soapJpeg);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
    }

    void whenTheListNoLongerHoldsTheProductItStandsOnItsFirstRow() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        // With the box checked the list holds the conditioner only as long as it has no picture,
        // so the attach itself removes it from the list.
        window.CheckBox1->setChecked(true);
        // The product must not stand on row 0 beforehand, or ending on the first row would not
        // show that the cursor had moved.
        QCOMPARE(fw.rowOf(fixture::conditionerNoPicture), 1);
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        fw.attach(write("filtered.jpg", jpegFile(magenta)));

        QVERIFY(fw.dialogs.messages.empty());
        QCOMPARE(pictureRows(fixture::conditionerNoPicture).size(), 1);
        QCOMPARE(fw.rowOf(fixture::conditionerNoPicture), -1);
        // rowOf gives -1 for a product the list does not hold. The list, and DBText1 with it, now
        // names another product, while img2 still shows the picture just attached.
        QCOMPARE(window.qryLista.currentRow(), 0);
        QCOMPARE(window.DBText1->text(), QString::number(fixture::micellarWater));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
    }

    // A picture of another kind, told by its first bytes whatever its name, is stored as the JPEG it converts
    // to once the user agrees; "Não" stores nothing and leaves the page as it was.
    void aPictureOfAnotherKindIsConvertedWhenTheUserAgrees_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::vector<std::uint8_t>>("bytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("agrees");
        const QImage picture = halfTransparent(magenta);
        const std::vector<std::uint8_t> png = testfiles::writtenByQt(picture, "png");
        QTest::newRow("PNG with transparency, Sim") << "transparent.png" << png << "PNG" << true;
        // The same bytes under a .jpg name. Going by the name would store the PNG unchanged and
        // ask nothing, so both the question and the "/9j/" check would fail.
        QTest::newRow("PNG named .jpg, Sim") << "named-jpeg.jpg" << png << "PNG" << true;
        QTest::newRow("PNG, Não") << "declined.png" << png << "PNG" << false;
        QTest::newRow("WebP") << "supplier.webp" << testfiles::writtenByQt(picture, "webp") << "WebP" << true;
        QTest::newRow("TIFF") << "scan.tif" << testfiles::writtenByQt(picture, "tiff") << "TIFF" << true;
        QTest::newRow("HEIC") << "iphone.heic" << seed::heicFile(picture) << "HEIF" << true;
        // Its first frame, white and magenta; the second is cyan.
        QImage firstFrame = picture.convertToFormat(QImage::Format_RGB32);
        // Paints by hand what the half-transparent picture looks like on white, so that the GIF
        // passes the same two pixel checks as the other kinds. Taking the cyan second frame
        // instead would fail both.
        firstFrame.fill(Qt::white);
        for (int y = 0; y < firstFrame.height(); ++y)
            for (int x = firstFrame.width() / 2; x < firstFrame.width(); ++x)
                firstFrame.setPixelColor(x, y, magenta);
        QImage secondFrame = firstFrame;
        secondFrame.fill(cyan);
        QTest::newRow("animated GIF")
            << "animated.gif" << testfiles::animatedGif({firstFrame, secondFrame}) << "GIF" << true;
    }
    void aPictureOfAnotherKindIsConvertedWhenTheUserAgrees() {
        QFETCH(QString, name);
        QFETCH(std::vector<std::uint8_t>, bytes);
        QFETCH(QString, format);
        QFETCH(bool, agrees);
        const QString file = write(name, bytes);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        const std::string storedBefore = everyStoredPicture();
        const std::string stagedBefore = window.imgToStr64->text();
        m_log.clear();
        // Queued before attach, because the question is asked and answered inside that call.
        fw.dialogs.questionAnswers.push_back(agrees);
        fw.attach(file);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(fw.dialogs.questions.size(), 1u);
        QCOMPARE(
            fw.dialogs.questions[0].text,
            QStringLiteral("A imagem será convertida para JPEG.\nO arquivo é %1; os programas que leem as "
                           "fotos do cadastro conhecem só JPEG e BMP. Continuar?")
                .arg(format));
        QCOMPARE(fw.dialogs.questions[0].caption, QStringLiteral("Quelmora"));
        // Declining must leave every stage alone: the database, the staged text, img1, the
        // dataset's state, the shown picture and the list, which is not even read again.
        if (!agrees) {
            QCOMPARE(everyStoredPicture(), storedBefore);
            QCOMPARE(window.imgToStr64->text(), stagedBefore);
            QVERIFY(window.img1->picture().isEmpty());
            QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
            QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
            QCOMPARE(m_log.searches(), 0);
            return;
        }
        const std::string stored = foto(pictureRows(fixture::soapJpeg)[0]);
        // The expected text comes from converting the same file once more, so the conversion has
        // to give the same bytes each time. The checks after it look at the result independently
        // of that function.
        QCOMPARE(stored, images::Base64FromGraphic(
                             images::loadPictureForStoring(QFile::encodeName(file).toStdString())));
        // FF D8 FF is 111111 111101 100011 111111 in groups of six bits, that is 63, 61, 35 and
        // 63, which base64 writes as "/9j/".
        QVERIFY(stored.starts_with("/9j/")); // a JPEG's first bytes
        const QImage decoded = images::pictureFromBase64(stored, QSize(80, 60)).imageCovering(QSize(80, 60));
        // x = 60 lies in the coloured half and x = 20 in the transparent one, which must have
        // become white because JPEG has no transparency.
        QVERIFY(test::closeTo(decoded.pixelColor(60, 30), magenta));
        QVERIFY(test::closeTo(decoded.pixelColor(20, 30), Qt::white));
        QCOMPARE(window.imgToStr64->text(), stored);
        QCOMPARE(m_log.searches(), 1);
    }

    // The server's limit is measured on the JPEG that is stored, not on the file it was converted from.
    void aConvertedPictureIsMeasuredAsTheJpegItBecomes() {
        const std::string limitBefore = m_admin.scalar("SELECT @@GLOBAL.max_allowed_packet");
        // Set before the window opens, because a connection takes its limit from the global value
        // when it is made. The guard puts the old value back even when a check fails, since the
        // setting belongs to the server and would affect later tests.
        m_admin.execute("SET GLOBAL max_allowed_packet=1048576");
        const auto restore =
            qScopeGuard([&] { m_admin.execute("SET GLOBAL max_allowed_packet=" + limitBefore); });
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(solid(cyan).save(&buffer, "PNG"));
        // Bytes after the picture's end, which its reader never reads, make the file too large to store as
        // it is.
        std::vector<std::uint8_t> bytes(png.begin(), png.end());
        // Unconverted, 900,000 bytes would need 1,200,000 base64 characters, well over the limit
        // of 1,048,576. The JPEG made from the 80 by 60 picture is far smaller.
        bytes.resize(900'000, 0);

        test::FixtureWindow& fw = openWindow();
        fw.doubleClickProduct(fixture::soapJpeg);
        // One answer, meant for the conversion question. An offer to reduce the picture would find
        // no answer left, the store would not happen, and the cyan check below would fail.
        fw.dialogs.questionAnswers.push_back(true);
        fw.attach(write("padded.png", bytes));

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QVERIFY(foto(pictureRows(fixture::soapJpeg)[0]).starts_with("/9j/"));
        QVERIFY(test::closeTo(test::shownColour(fw.window.img2), cyan));
    }

    // "Não perguntar de novo" with a "Sim" is kept: the next pictures of another kind are converted without
    // the question, in this window and in the next.
    void aConversionNotToBeAskedAgainGoesOnWithoutTheQuestion() {
        // The choice is kept outside the window, so without this guard later tests that expect the
        // conversion question would not get it.
        const auto askAgain = qScopeGuard([] { images::writeAsksBeforeConversion(true); });
        test::FixtureWindow& fw = openWindow();
        fw.doubleClickProduct(fixture::soapJpeg);
        fw.dialogs.questionAnswers.push_back(true);
        fw.dialogs.stopsAskingWhenGoingOn = true;
        fw.attach(write("first.png", pngFile(cyan)));
        QCOMPARE(fw.dialogs.questions.size(), 1u);
        // No further answer is queued, and the question count stays at 1. The picture is converted
        // on the strength of the first answer alone.
        fw.attach(write("second.png", pngFile(magenta)));
        QCOMPARE(fw.dialogs.questions.size(), 1u);
        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QVERIFY(foto(pictureRows(fixture::soapJpeg)[0]).starts_with("/9j/"));
        QVERIFY(test::closeTo(test::shownColour(fw.window.img2), magenta));

        // A new window with fresh dialogs, on which no answer is set. It converts without asking
        // only because the choice was saved and read back.
        test::FixtureWindow& next = openWindow();
        next.doubleClickProduct(fixture::soapJpeg);
        next.attach(write("third.png", pngFile(cyan)));
        QVERIFY(next.dialogs.questions.empty());
        QVERIFY(test::closeTo(test::shownColour(next.window.img2), cyan));
    }

    // A file of another kind that cannot be converted is reported as a file that cannot be loaded: no
    // question, nothing stored.
    void aPictureThatCannotBeConvertedIsReportedAndNothingStored_data() {
        QTest::addColumn<std::vector<std::uint8_t>>("bytes");
        // The claimed size is an ordinary one, so this file must fail on its contents. The bytes
        // added after it are not valid PNG data.
        std::vector<std::uint8_t> corrupt = testfiles::pngClaiming(80, 60);
        corrupt.insert(corrupt.end(), 40, 0x5A);
        QTest::newRow("corrupt PNG") << corrupt;
        // 100,000 × 100,000 is 10,000,000,000 pixels, or some 40 GB at four bytes each, so the
        // claim must be refused before memory is taken for it.
        QTest::newRow("PNG claiming 100,000 x 100,000 pixels") << testfiles::pngClaiming(100'000, 100'000);
    }
    void aPictureThatCannotBeConvertedIsReportedAndNothingStored() {
        QFETCH(std::vector<std::uint8_t>, bytes);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        const std::string storedBefore = everyStoredPicture();
        // A "Sim" is ready so that a question asked too early would be agreed to and recorded,
        // rather than stopping the attach and hiding the mistake.
        fw.dialogs.questionAnswers.push_back(true);
        fw.attach(write("bad.png", bytes));

        QCOMPARE(fw.dialogs.messages.size(), 1u);
        // The file's kind has to be named in the message, so that the user learns what could not
        // be read.
        QVERIFY2(fw.dialogs.messages[0].text.contains(QStringLiteral("PNG")),
                 qPrintable(fw.dialogs.messages[0].text));
        QCOMPARE(fw.dialogs.messages[0].icon, app::MessageIcon::Error);
        QVERIFY(fw.dialogs.questions.empty());
        QCOMPARE(everyStoredPicture(), storedBefore);
        QVERIFY(window.img1->picture().isEmpty());
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
    }

    // A picture whose image text is over the server's max_allowed_packet is offered "Reduzir e salvar", with
    // the size it will have: "Cancelar" sends nothing, the offer taken stores the reduced JPEG. One just
    // under the limit is stored as it is, without a question.
    void aPictureOverTheServersLimitIsOfferedReduced() {
        const std::string limitBefore = m_admin.scalar("SELECT @@GLOBAL.max_allowed_packet");
        m_admin.execute("SET GLOBAL max_allowed_packet=1048576");
        const auto restore =
            qScopeGuard([&] { m_admin.execute("SET GLOBAL max_allowed_packet=" + limitBefore); });
        // A solid JPEG with bytes after its end marker, which a decoder never reads, makes a file of any
        // size.
        const auto padded = [&](const QColor& colour, std::size_t size) {
            auto bytes = jpegFile(colour);
            bytes.resize(size, 0);
            return bytes;
        };
        // The figures follow from base64 in lines of 76 characters with two more for each line
        // break. 800,000 bytes make 266,667 groups of three, or 1,066,668 characters; 14,035
        // breaks add 28,070, giving 1,094,738. In the same way 766,200 bytes give 1,021,600 plus
        // 26,884, which is 1,048,484 and only 92 under the limit. Another line length would shift
        // both results.
        const auto tooLarge = padded(cyan, 800'000);     // 1,094,738 characters of image text
        const auto justUnder = padded(magenta, 766'200); // 1,048,484 characters

        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        const std::string soapBefore = foto(pictureRows(fixture::soapJpeg)[0]);
        // No answer is queued, which the dialogs treat as "Cancelar". The offer's text is kept to
        // be compared later with what is really stored.
        fw.attach(write("too-large.jpg", tooLarge));
        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(fw.dialogs.offeredActions, QStringList{QStringLiteral("Reduzir e salvar")});
        const QString offer = fw.dialogs.questions.at(0).text;
        // The numbers are grouped with dots, as Brazilian Portuguese writes them. The size offered
        // is the picture's own 80×60, because encoding it again without the padding already makes
        // it small enough.
        QVERIFY2(
            offer.startsWith(QStringLiteral(
                "A imagem é grande demais para o servidor: o arquivo tem 800.000 bytes, que em texto ocupam "
                "1.094.738 bytes, e o servidor aceita no máximo 1.048.576 bytes (max_allowed_packet).\n"
                "Reduzida para 80×60 pixels, em JPEG, ela ocupará ")),
            qPrintable(offer));
        QCOMPARE(foto(pictureRows(fixture::soapJpeg)[0]), soapBefore);
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        QVERIFY(window.img1->picture().isEmpty());
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        QVERIFY(window.UniConnection1.isConnected());

        fw.dialogs.questionAnswers.push_back(true);
        fw.attach(write("too-large.jpg", tooLarge));
        const std::string reduced = foto(pictureRows(fixture::soapJpeg)[0]);
        QVERIFY(reduced.starts_with("/9j/"));
        // The size promised in the first, cancelled offer must equal the length of the text stored
        // by the second. Reducing the same file must therefore give the same result each time, and
        // the offer must come from a real encoding and not an estimate.
        QVERIFY2(offer.endsWith(QStringLiteral("ela ocupará %1 bytes em texto.")
                                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                             .toString(static_cast<qulonglong>(reduced.size())))),
                 qPrintable(offer));
        QVERIFY(test::closeTo(test::shownColour(window.img2), cyan));
        QVERIFY(previewShows(cyan));

        fw.attach(write("just-under.jpg", justUnder));
        // Both questions belong to the two attaches of the large file, so the picture just under
        // the limit raised none and is stored byte for byte.
        QCOMPARE(fw.dialogs.questions.size(), 2u);
        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(foto(pictureRows(fixture::soapJpeg)[0]), images::EncodeBase64(justUnder));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
        QVERIFY(previewShows(magenta));
    }

    // A photo that shows another product's barcode is stored only once the user says so, naming both
    // products; the product's own barcode, or none, asks nothing.
    void aPhotoShowingAnotherProductsBarcodeIsAskedFor_data() {
        QTest::addColumn<int>("shownProduct");
        QTest::addColumn<bool>("agrees");
        QTest::addColumn<bool>("asked");
        QTest::newRow("another product's, Não") << fixture::nailPolishEmptyFoto << false << true;
        QTest::newRow("another product's, Sim") << fixture::nailPolishEmptyFoto << true << true;
        // Here agrees is false, so a question asked by mistake would also prevent the store, and
        // the row count below would show it.
        QTest::newRow("its own") << fixture::conditionerNoPicture << false << false;
    }
    void aPhotoShowingAnotherProductsBarcodeIsAskedFor() {
        QFETCH(int, shownProduct);
        QFETCH(bool, agrees);
        QFETCH(bool, asked);
        seed::PhotoRecipe recipe;
        recipe.size = QSize(1200, 900);
        // The barcode is derived from the product number, so changing shownProduct alone decides
        // whether the photo shows the product's own code or the other product's.
        recipe.labels.push_back({.digits = seed::makeEan13(1234, shownProduct), .widthShare = 0.25});
        const QString photo = write("IMG_4711.jpg", seed::barcodePhoto(recipe).jpeg);
        test::FixtureWindow& fw = openWindow();
        fw.doubleClickProduct(fixture::conditionerNoPicture);
        const std::string before = everyStoredPicture();
        fw.dialogs.questionAnswers.push_back(agrees);
        fw.attach(photo);

        QVERIFY2(fw.dialogs.messages.empty(), qPrintable(fw.messageTexts().join('\n')));
        QCOMPARE(fw.dialogs.questions.size(), asked ? 1u : 0u);
        // Indexing the questions is allowed only when one was asked; for the product's own barcode
        // the list is empty.
        if (asked)
            QCOMPARE(
                fw.dialogs.questions[0].text,
                QStringLiteral("A foto mostra o código de barras %1, do produto 105 – ESMALTE CREMOSO ROSA "
                               "CHÁ. Guardar no produto 103 – CONDICIONADOR HIDRATAÇÃO 300ML mesmo assim?")
                    .arg(QString::fromStdString(seed::makeEan13(1234, fixture::nailPolishEmptyFoto))));
        if (asked && !agrees) {
            QCOMPARE(everyStoredPicture(), before);
            QVERIFY(fw.window.img1->picture().isEmpty());
            return;
        }
        QCOMPARE(pictureRows(fixture::conditionerNoPicture).size(), 1);
        // The expected text comes from the same loading and encoding functions and not from the
        // file's bytes, so the check holds whether or not loading alters a photo of this size.
        QCOMPARE(
            foto(pictureRows(fixture::conditionerNoPicture)[0]),
            images::Base64FromGraphic(images::loadPictureForStoring(QFile::encodeName(photo).toStdString())));
    }

    // The desktop's dialog: the filter's four entries with the first selected, and a preview of the picture
    // under the cursor.
    void theDialogOffersTheFilterAndPreviewsThePicture() {
        // A folder of its own, because the shared one holds files from earlier tests and the check
        // below takes the first entry of the listing.
        const QString folder = m_files.filePath("dialog");
        QVERIFY(QDir().mkpath(folder));
        const QString picture = write("dialog/preview.jpg", jpegFile(magenta));

        app::PictureOpenDialog dialog(nullptr, app::qtFileFilter(pictureFilter));
        // Each pattern list is put in brackets with spaces between the patterns, even where the
        // description already ends in one, so "Bitmaps (*.bmp)" carries it twice. The trailing ";"
        // of the first entry must not leave an empty pattern.
        QCOMPARE(dialog.nameFilters(),
                 (QStringList{QStringLiteral("TODAS Bitmaps e JPEG (*.jpg *.jpeg *.jpg *.jpeg *.bmp)"),
                              QStringLiteral("JPEG Image File (*.jpeg) (*.jpeg)"),
                              QStringLiteral("Bitmaps (*.bmp) (*.bmp)"),
                              QStringLiteral("JPEG Image File (*.jpg) (*.jpg)")}));
        QCOMPARE(dialog.selectedNameFilter(), dialog.nameFilters().constFirst());
        // The system's own dialog would have no Qt child widgets, and both the lookups by object
        // name below and the preview label depend on them.
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        dialog.setDirectory(folder);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.preview()->isVisible());
        auto* files = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(files);
        QModelIndex entry;
        // The folder is listed in the background, so the first row may not exist yet. The
        // assignment stands inside the macro so that the index is fetched again on each try.
        QTRY_VERIFY((entry = files->model()->index(0, 0, files->rootIndex())).isValid());
        QCOMPARE(entry.data().toString(), QStringLiteral("preview.jpg"));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(entry).center());
        QTRY_VERIFY(!dialog.preview()->pixmap().isNull());
        const QImage shown = dialog.preview()->pixmap().toImage();
        QVERIFY(test::closeTo(shown.pixelColor(shown.rect().center()), magenta));
        // 80 by 60 is enlarged 2.5 times to 200 by 150. The proportions are kept and small
        // pictures are scaled up as well.
        QCOMPARE(shown.size(), QSize(200, 150));

        const QString typed = write("dialog/typed.jpg", jpegFile(cyan));
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(fileName);
        fileName->clear();
        QTest::keyClicks(fileName, typed);
        // Read without waiting, unlike after the click: the preview has to follow the typed name
        // at once, by the time the last key has been handled.
        const QImage typedShown = dialog.preview()->pixmap().toImage();
        QVERIFY(test::closeTo(typedShown.pixelColor(typedShown.rect().center()), cyan));

        // A phone photo stored on its side, its top row cyan, shows upright as the window will show it: the
        // stored top is the shown right side.
        QImage lying = solid(magenta).copy(0, 0, 80, 40);
        for (int x = 0; x < lying.width(); ++x)
            for (int y = 0; y < 10; ++y)
                lying.setPixelColor(x, y, cyan);
        const QString turned =
            write("dialog/turned.jpg", withApp1(seed::encodeJpeg(lying, 95), exifWithOrientation(6)));
        fileName->clear();
        QTest::keyClicks(fileName, turned);
        const QImage turnedShown = dialog.preview()->pixmap().toImage();
        QCOMPARE(turnedShown.size(), QSize(100, 200));
        // The 10 cyan rows of 40 become the right quarter, columns 75 to 99 of 100. Column 97 must
        // therefore be cyan and column 3 magenta; a turn the wrong way would swap them.
        QVERIFY(test::closeTo(turnedShown.pixelColor(turnedShown.width() - 3, 100), cyan));
        QVERIFY(test::closeTo(turnedShown.pixelColor(3, 100), magenta));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it in this same file, or the program would not link.
QUELMORA_WINDOW_TEST_MAIN(AttachImageTest)

#include "AttachImageTest.moc"
