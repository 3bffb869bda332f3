// The pictures' context menu on the listing preview and the details picture: the stored file saved and
// copied, a removal after a question, Ctrl+Z of a removal and of a replacement by "Buscar Imagem" (refused
// when someone else changed the rows since), every stored text put back byte for byte by these and by
// --undo-import, and the facts line under the details picture.
#include "FixtureWindow.h"
#include "ProgramRun.h"
#include "WindowTestMain.h"
#include "images/Base64.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "ui/ImageControl.h"
#include "ui/PictureFacts.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

using namespace quelmora;
namespace fixture = seed::fixture;

namespace {

// Where the product's picture is shown: the listing preview, or the details picture, also after the list has
// moved on to another product.
enum class Control { Listing, Details, DetailsAfterTheListMoved };

// How a change of a product's picture is made and undone: "Remover imagem" then "Desfazer", "Buscar Imagem"
// then Ctrl+Z, or an import with --replace then --undo-import.
enum class UndoPath { RemovalByMenu, ReplacementByKey, ImportByCommandLine };

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(UndoPath)

class PictureMenuTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_files;

    // Makes the product the list's current one by a click on its row.
    void selectProduct(int codprod) {
        ui::TfrmQuelmora& window = m_fw->window;
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        const QPoint centre =
            window.DBGrid1->visualRect(window.DBGrid1->model()->index(m_fw->rowOf(codprod), 3)).center();
        QTest::mouseClick(window.DBGrid1->viewport(), Qt::LeftButton, {}, centre);
    }

    // The product in the listing preview or, by a double-click, in the details picture.
    ui::ImageControl& showProduct(int codprod, Control control) {
        if (control == Control::Listing) {
            selectProduct(codprod);
            return *m_fw->window.Image1;
        }
        m_fw->doubleClickProduct(codprod);
        if (control == Control::DetailsAfterTheListMoved) {
            selectProduct(fixture::micellarWater);
            m_fw->window.PageControl1->setCurrentWidget(m_fw->window.TabSheet1);
        }
        return *m_fw->window.img2;
    }

    // A right-click on the control opens the menu.
    QMenu& openMenu(ui::ImageControl& control) {
        const QPoint at = control.rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control.mapToGlobal(at));
        QApplication::sendEvent(&control, &event);
        QMenu& menu = *m_fw->window.mnuImagem;
        if (!QTest::qWaitForWindowExposed(&menu))
            throw std::runtime_error("the picture menu did not open");
        return menu;
    }

    static void choose(QMenu& menu, QAction* entry) {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    }

    // Ctrl+Z with the focus on the page in front, away from the search text, which undoes its own typing.
    static void pressUndo(ui::TfrmQuelmora& window) {
        QWidget* focus = window.PageControl1->currentWidget() == window.TabSheet1
                             ? static_cast<QWidget*>(window.btnBuscarImagem)
                             : static_cast<QWidget*>(window.DBGrid1);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    }

    std::string storedText(int codprod) {
        return m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(codprod) +
                              " ORDER BY codigo LIMIT 1");
    }
    // The product's picture rows as code and a digest of the text (NULL as such), in the order of code.
    std::string pictureRows(int codprod) {
        return m_admin.scalar(
            "SELECT GROUP_CONCAT(codigo, ':', IFNULL(SHA2(foto, 256), 'NULL') ORDER BY codigo) "
            "FROM beleza.fotoproduto WHERE codprod=" +
            std::to_string(codprod));
    }
    QByteArray storedFile(int codprod) { return bytesOf(images::DecodeBase64(storedText(codprod))); }
    // The product's first picture text as the table holds it, byte for byte.
    QByteArray storedBytes(int codprod) {
        return QByteArray::fromHex(QByteArray::fromStdString(m_admin.scalar(
            "SELECT HEX(foto) FROM beleza.fotoproduto WHERE codprod=" + std::to_string(codprod) +
            " ORDER BY codigo LIMIT 1")));
    }

    QString writeJpeg(const QString& name, const QColor& colour) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytesOf(seed::encodeJpeg(image, 95))) < 0)
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }

    void attach(const QString& file) {
        m_fw->dialogs.pictureAnswers.push_back(file);
        QTest::mouseClick(m_fw->window.btnBuscarImagem, Qt::LeftButton);
    }

private slots:
    void cleanup() { closeWindow(); }

    // From either control, the stored file is saved byte for byte under the product's code and the extension
    // its first bytes give, and copied as an image (with a JPEG's own bytes).
    void theStoredPictureIsSavedAndCopied_data() {
        QTest::addColumn<int>("codprod");
        QTest::addColumn<Control>("control");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("JPEG in the listing")
            << fixture::soapJpeg << Control::Listing << "101.jpg" << fixture::soapColour << true;
        QTest::newRow("BMP in the details")
            << fixture::lipstickBmp << Control::Details << "104.bmp" << fixture::lipstickColour << false;
        QTest::newRow("first of two in the details, the list moved on")
            << fixture::shampooTwoPictures << Control::DetailsAfterTheListMoved << "102.jpg"
            << fixture::shampooFirstColour << true;
    }
    void theStoredPictureIsSavedAndCopied() {
        QFETCH(int, codprod);
        QFETCH(Control, control);
        QFETCH(QString, fileName);
        QFETCH(QColor, colour);
        QFETCH(bool, jpeg);
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::ImageControl& shown = showProduct(codprod, control);
        const QString saved = m_files.filePath(QStringLiteral("salva-%1").arg(fileName));
        dialogs().pictureSaveAnswers.push_back(saved);
        QMenu& menu = openMenu(shown);
        QVERIFY(window.actSalvarImagem->isEnabled());
        choose(menu, window.actSalvarImagem);
        QCOMPARE(dialogs().pictureSaveSuggestions, std::vector<QString>{fileName});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), storedFile(codprod));

        QGuiApplication::clipboard()->clear();
        choose(openMenu(shown), window.actCopiarImagem);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied->hasImage());
        const QImage image = qvariant_cast<QImage>(copied->imageData());
        QCOMPARE(image.size(), QSize(64, 48));
        QVERIFY(test::closeTo(image.pixelColor(32, 24), colour));
        QCOMPARE(copied->hasFormat(QStringLiteral("image/jpeg")), jpeg);
        if (jpeg)
            QCOMPARE(copied->data(QStringLiteral("image/jpeg")), storedFile(codprod));
        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));
    }

    // Without a stored picture the picture's entries are off, and with nothing done there is nothing to undo;
    // the facts line is empty.
    void entriesAreOffWithoutAStoredPicture_data() {
        QTest::addColumn<int>("codprod");
        QTest::addColumn<Control>("control");
        QTest::newRow("no row") << fixture::micellarWater << Control::Listing;
        QTest::newRow("NULL text") << fixture::cologneNullFoto << Control::Details;
        QTest::newRow("empty text") << fixture::nailPolishEmptyFoto << Control::Listing;
        QTest::newRow("no row, details") << fixture::conditionerNoPicture << Control::Details;
    }
    void entriesAreOffWithoutAStoredPicture() {
        QFETCH(int, codprod);
        QFETCH(Control, control);
        ui::TfrmQuelmora& window = openActiveWindow();
        // A product with a picture first, so that the entries are seen to follow the product.
        openMenu(showProduct(fixture::soapJpeg, control)).close();
        QVERIFY(window.actRemoverImagem->isEnabled());
        openMenu(showProduct(codprod, control));
        for (QAction* entry :
             {window.actSalvarImagem, window.actCopiarImagem, window.actRemoverImagem, window.actDesfazer})
            QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
        QCOMPARE(window.lblFatosImagem->text(), QString());
    }

    // "Remover imagem" asks first, naming the product; "Não" changes nothing. After "Sim" the row is gone,
    // the list stands on the product, the count follows and the pages show no picture. Ctrl+Z puts the row
    // back under its own code with its text byte for byte.
    void aRemovalIsAskedForAndUndone() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        const std::string before = pictureRows(fixture::soapJpeg);
        const std::string text = storedText(fixture::soapJpeg);
        ui::ImageControl& details = showProduct(fixture::soapJpeg, Control::Details);
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("3 produtos sem imagem de 9"));

        choose(openMenu(details), window.actRemoverImagem);
        QCOMPARE(dialogs().questions.size(), 1u);
        QCOMPARE(dialogs().questions[0].text,
                 QStringLiteral("Remover a imagem do produto 101 – SABONETE LÍQUIDO ERVA-DOCE 250ML?"));
        QCOMPARE(pictureRows(fixture::soapJpeg), before);

        dialogs().questionAnswers.push_back(true);
        choose(openMenu(details), window.actRemoverImagem);
        QCOMPARE(dialogs().questions.size(), 2u);
        QCOMPARE(pictureRows(fixture::soapJpeg), std::string());
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("4 produtos sem imagem de 9"));
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(fixture::soapJpeg));
        QVERIFY(window.img2->picture().isEmpty());
        QVERIFY(window.Image1->picture().isEmpty());
        QCOMPARE(window.lblFatosImagem->text(), QString());
        QVERIFY(window.actDesfazer->isEnabled());

        pressUndo(window);
        QCOMPARE(pictureRows(fixture::soapJpeg), before);
        QCOMPARE(storedText(fixture::soapJpeg), text);
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("3 produtos sem imagem de 9"));
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        QVERIFY(!window.lblFatosImagem->text().isEmpty());
        QVERIFY(!window.actDesfazer->isEnabled());
        pressUndo(window);
        QCOMPARE(pictureRows(fixture::soapJpeg), before);
        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));
    }

    // Ctrl+Z after "Buscar Imagem" replaced a picture writes the previous text back into its row, byte for
    // byte, and the details page and the list show it again.
    void aReplacementByBuscarImagemIsUndone() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        const std::string before = pictureRows(fixture::lipstickBmp);
        const std::string text = storedText(fixture::lipstickBmp);
        showProduct(fixture::lipstickBmp, Control::Details);
        attach(writeJpeg(QStringLiteral("novo.jpg"), QColor(200, 0, 200)));
        QVERIFY(pictureRows(fixture::lipstickBmp) != before);
        QVERIFY(window.lblFatosImagem->text().startsWith(QStringLiteral("JPEG 80×60 · ")));
        QCOMPARE(window.actDesfazer->text(), QStringLiteral("Desfazer troca da imagem do produto 104"));

        pressUndo(window);
        QCOMPARE(pictureRows(fixture::lipstickBmp), before);
        QCOMPARE(storedText(fixture::lipstickBmp), text);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::lipstickColour));
        QVERIFY(test::closeTo(test::shownColour(window.Image1), fixture::lipstickColour));
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(fixture::lipstickBmp));
        QVERIFY(window.lblFatosImagem->text().startsWith(QStringLiteral("BMP 64×48 · ")));
        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));
    }

    // When another user changed the product's picture rows after the change, Ctrl+Z says so and leaves the
    // rows as they are.
    void anUndoIsRefusedAfterAnotherUsersChange_data() {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QString>("otherChange");
        QTest::newRow("picture added after a removal")
            << true << "INSERT INTO beleza.fotoproduto (codprod, foto) VALUES (101, 'outra')";
        QTest::newRow("picture changed after a replacement")
            << false << "UPDATE beleza.fotoproduto SET foto='outra' WHERE codprod=101";
        QTest::newRow("picture removed after a replacement")
            << false << "DELETE FROM beleza.fotoproduto WHERE codprod=101";
    }
    void anUndoIsRefusedAfterAnotherUsersChange() {
        QFETCH(bool, removal);
        QFETCH(QString, otherChange);
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::ImageControl& details = showProduct(fixture::soapJpeg, Control::Details);
        if (removal) {
            dialogs().questionAnswers.push_back(true);
            choose(openMenu(details), window.actRemoverImagem);
        } else {
            attach(writeJpeg(QStringLiteral("novo.jpg"), QColor(200, 0, 200)));
        }
        QVERIFY(window.actDesfazer->isEnabled());
        m_admin.execute(otherChange.toStdString());
        const std::string changed = pictureRows(fixture::soapJpeg);

        pressUndo(window);
        QCOMPARE(
            m_fw->messageTexts(),
            QStringList{QStringLiteral("A imagem do produto 101 foi alterada por outro usuário depois da %1; "
                                       "nada foi desfeito.")
                            .arg(removal ? QStringLiteral("remoção") : QStringLiteral("troca"))});
        QCOMPARE(pictureRows(fixture::soapJpeg), changed);
        QVERIFY(!window.actDesfazer->isEnabled());
    }

    // Text that another program wrote, in the table's own character set and line breaks, comes back with
    // exactly its bytes, whichever way the change is undone.
    void everyStoredTextComesBackByteForByte_data() {
        QTest::addColumn<UndoPath>("path");
        QTest::addColumn<QByteArray>("stored");
        QByteArray highBytes("texto ");
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            highBytes += static_cast<char>(byte);
        const std::pair<const char*, QByteArray> texts[] = {
            {"a picture's text with a Latin-1 \"é\"",
             QByteArray::fromStdString(storedText(fixture::soapJpeg)) + "\xE9"},
            {"Latin-1 lines ending in CR LF", "Sabonete l\xEDquido\r\ncaf\xE9 e p\xE3o\r\n"},
            {"every byte from 0x80 to 0xFF", highBytes},
            {"spaces only", "   "},
        };
        const std::pair<const char*, UndoPath> paths[] = {
            {"Desfazer of a removal", UndoPath::RemovalByMenu},
            {"Ctrl+Z of a replacement", UndoPath::ReplacementByKey},
            {"--undo-import", UndoPath::ImportByCommandLine},
        };
        for (const auto& [pathName, path] : paths)
            for (const auto& [textName, stored] : texts) {
                // The menu offers no removal of a text that holds no picture.
                if (path == UndoPath::RemovalByMenu && stored.trimmed().isEmpty())
                    continue;
                QTest::addRow("%s, %s", pathName, textName) << path << stored;
            }
    }
    void everyStoredTextComesBackByteForByte() {
        QFETCH(UndoPath, path);
        QFETCH(QByteArray, stored);
        const auto reloadFixture = fixtureReloadedAtEnd();
        const int soap = fixture::soapJpeg;
        m_admin.execute("UPDATE beleza.fotoproduto SET foto=X'" + stored.toHex().toStdString() +
                        "' WHERE codprod=" + std::to_string(soap));
        QCOMPARE(storedBytes(soap), stored);
        const std::string rows = pictureRows(soap);

        if (path == UndoPath::ImportByCommandLine) {
            const test::ProgramCopy program("localhost");
            const QTemporaryDir run;
            const QString folder = run.filePath(QStringLiteral("fotos"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(writeJpeg(QStringLiteral("novo.jpg"), QColor(200, 0, 200)),
                                folder + QStringLiteral("/%1.jpg").arg(soap)));
            const QString report = run.filePath(QStringLiteral("relatorio.csv"));
            const test::ProgramOutcome imported =
                program.run({"--import", folder, "--replace", "--no-read-barcodes", "--report", report});
            QVERIFY2(imported.exitCode == 0, imported.err.c_str());
            QVERIFY(storedBytes(soap) != stored);
            const test::ProgramOutcome undone = program.run({"--undo-import", report});
            QVERIFY2(undone.exitCode == 0, (undone.out + undone.err).c_str());
        } else {
            ui::TfrmQuelmora& window = openActiveWindow();
            ui::ImageControl& details = showProduct(soap, Control::Details);
            if (path == UndoPath::RemovalByMenu) {
                dialogs().questionAnswers.push_back(true);
                choose(openMenu(details), window.actRemoverImagem);
            } else {
                attach(writeJpeg(QStringLiteral("novo.jpg"), QColor(200, 0, 200)));
            }
            QTRY_VERIFY(window.actDesfazer->isEnabled());
            QVERIFY(pictureRows(soap) != rows);
            if (path == UndoPath::RemovalByMenu)
                choose(openMenu(details), window.actDesfazer);
            else
                pressUndo(window);
            QTRY_VERIFY(!window.actDesfazer->isEnabled());
        }
        QTRY_COMPARE(storedBytes(soap), stored);
        QCOMPARE(pictureRows(soap), rows);
    }

    // The facts line under the details picture names the kind, the size in pixels and the stored file's size.
    void theFactsLineDescribesTheDetailsPicture_data() {
        QTest::addColumn<int>("codprod");
        QTest::addColumn<QString>("kindAndSize");
        QTest::newRow("JPEG") << fixture::soapJpeg << "JPEG 64×48";
        QTest::newRow("BMP") << fixture::lipstickBmp << "BMP 64×48";
        QTest::newRow("no picture") << fixture::conditionerNoPicture << "";
    }
    void theFactsLineDescribesTheDetailsPicture() {
        QFETCH(int, codprod);
        QFETCH(QString, kindAndSize);
        ui::TfrmQuelmora& window = openActiveWindow();
        showProduct(fixture::shampooTwoPictures, Control::Details);
        QVERIFY(window.lblFatosImagem->text().startsWith(QStringLiteral("JPEG 64×48 · ")));
        showProduct(codprod, Control::Details);
        const QString expected =
            kindAndSize.isEmpty()
                ? QString()
                : kindAndSize + QStringLiteral(" · ") +
                      ui::byteSizeText(static_cast<std::uint64_t>(storedFile(codprod).size()));
        QCOMPARE(window.lblFatosImagem->text(), expected);
        QVERIFY(window.lblFatosImagem->isVisible() || expected.isEmpty());
        QVERIFY(window.lblFatosImagem->geometry().top() > window.img2->geometry().bottom());
        QVERIFY(window.TabSheet1->rect().contains(window.lblFatosImagem->geometry()));
        QVERIFY(window.lblFatosImagem->width() >= window.lblFatosImagem->sizeHint().width());
    }

    void sizesReadAsPeopleReadThem_data() {
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0ull << "0 bytes";
        QTest::newRow("under a kilobyte") << 1023ull << "1023 bytes";
        QTest::newRow("a kilobyte") << 1024ull << "1,0 KB";
        QTest::newRow("a BMP") << 9270ull << "9,1 KB";
        QTest::newRow("just under a megabyte") << 1048000ull << "1.023,4 KB";
        QTest::newRow("would read 1.024,0 KB") << 1048550ull << "1,0 MB";
        QTest::newRow("a phone photo") << 2202010ull << "2,1 MB";
        QTest::newRow("past a thousand megabytes") << 1610612736ull << "1.536,0 MB";
    }
    void sizesReadAsPeopleReadThem() {
        QFETCH(qulonglong, bytes);
        QFETCH(QString, text);
        QCOMPARE(ui::byteSizeText(bytes), text);
    }
};

QUELMORA_WINDOW_TEST_MAIN(PictureMenuTest)
#include "PictureMenuTest.moc"
