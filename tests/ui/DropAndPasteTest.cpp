// Pictures attached without the file dialog: a file dropped on the listing preview or the details picture,
// the clipboard pasted with Ctrl+V on the details page, and the setting that reduces long photos as they are
// attached.
#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "ui/ImageControl.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <string>
#include <vector>

using namespace quelmora;
namespace fixture = seed::fixture;

namespace {

enum class Control { Listing, Details };

const QColor magenta{200, 0, 200};

QImage solid(const QColor& colour, QSize size = QSize(80, 60)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The size of the picture an image text holds.
QSize storedSize(const std::string& text) {
    return images::pictureFromBase64(text, QSize(1, 1)).size();
}

} // namespace

Q_DECLARE_METATYPE(Control)

class DropAndPasteTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    QTemporaryDir m_files;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }
    QString writeJpeg(const QString& name, const QImage& image) {
        return writeFile(name, bytesOf(seed::encodeJpeg(image, 95)));
    }
    QString writePng(const QString& name, const QImage& image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return writeFile(name, png);
    }

    // The product as the list's current one, its picture in the listing preview or, by a double-click, in the
    // details picture.
    ui::ImageControl& showProduct(int codprod, Control control) {
        if (control == Control::Details) {
            m_fw->doubleClickProduct(codprod);
            return *m_fw->window.img2;
        }
        ui::TfrmQuelmora& window = m_fw->window;
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        const QPoint centre =
            window.DBGrid1->visualRect(window.DBGrid1->model()->index(m_fw->rowOf(codprod), 3)).center();
        QTest::mouseClick(window.DBGrid1->viewport(), Qt::LeftButton, {}, centre);
        return *window.Image1;
    }

    // The files dragged onto the control and let go there, as a file manager does.
    static void drop(QWidget& control, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPointF at = QRectF(control.rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&control, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&control, &dropped);
    }

    static void pressPaste(ui::TfrmQuelmora& window) {
        window.btnBuscarImagem->setFocus();
        QTest::keyClick(window.btnBuscarImagem, Qt::Key_V, Qt::ControlModifier);
    }

    std::string storedText(int codprod) {
        return m_admin.scalar("SELECT foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(codprod) +
                              " ORDER BY codigo LIMIT 1");
    }
    std::string everyStoredPicture() {
        return m_admin.scalar(
            "SELECT GROUP_CONCAT(codigo, ':', codprod, ':', MD5(foto) ORDER BY codigo) FROM "
            "beleza.fotoproduto");
    }

    void setReduction(bool enabled, int longestSide) {
        m_fw->window.spnLadoMaximo->setValue(longestSide);
        m_fw->window.chkReduzirFotos->setChecked(enabled);
    }

private slots:
    void cleanup() {
        if (m_fw)
            setReduction(false, 1600);
        closeWindow();
    }

    // A file dropped on either control is attached to the list's current product as "Buscar Imagem" attaches
    // it: a replacement is asked first, naming the product, and "Não" leaves everything as it was; a product
    // without a picture takes it at once. The list stands on the product and both controls show the picture.
    void aDroppedFileIsAttachedToTheProduct_data() {
        QTest::addColumn<int>("codprod");
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("agrees");
        QTest::addColumn<QString>("question");
        const QString replaceSoap =
            QStringLiteral("Substituir a imagem do produto 101 – SABONETE LÍQUIDO ERVA-DOCE 250ML?");
        QTest::newRow("on the listing preview, replaced")
            << fixture::soapJpeg << Control::Listing << true << replaceSoap;
        QTest::newRow("on the details picture, declined")
            << fixture::soapJpeg << Control::Details << false << replaceSoap;
        QTest::newRow("on the details picture, none before")
            << fixture::conditionerNoPicture << Control::Details << true << QString();
    }
    void aDroppedFileIsAttachedToTheProduct() {
        QFETCH(int, codprod);
        QFETCH(Control, control);
        QFETCH(bool, agrees);
        QFETCH(QString, question);
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::ImageControl& target = showProduct(codprod, control);
        const std::string before = everyStoredPicture();
        const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(solid(magenta), 95);
        dialogs().questionAnswers.push_back(agrees);
        drop(target, {writeFile(QStringLiteral("solta.jpg"), bytesOf(jpeg))});

        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));
        QCOMPARE(dialogs().questions.size(), question.isEmpty() ? 0u : 1u);
        if (!question.isEmpty())
            QCOMPARE(dialogs().questions[0].text, question);
        if (!agrees) {
            QCOMPARE(everyStoredPicture(), before);
            QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
            return;
        }
        QCOMPARE(storedText(codprod), images::EncodeBase64(jpeg));
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(codprod));
        QVERIFY(test::closeTo(test::shownColour(window.Image1), magenta));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
    }

    // A picture of another kind dropped is converted once the user agrees, as by "Buscar Imagem"; several
    // files, a folder or a file that is no picture attach nothing and say why.
    void aDroppedPngIsConvertedAndOtherDropsAttachNothing() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        ui::ImageControl& target = showProduct(fixture::conditionerNoPicture, Control::Details);
        const std::string before = everyStoredPicture();
        const QString one = writeJpeg(QStringLiteral("um.jpg"), solid(magenta));
        const QString two = writeJpeg(QStringLiteral("dois.jpg"), solid(Qt::cyan));
        drop(target, {one, two});
        drop(target, {m_files.path()});
        drop(target, {writeFile(QStringLiteral("notas.jpg"), "notas")});
        QCOMPARE(everyStoredPicture(), before);
        QCOMPARE(
            m_fw->messageTexts(),
            (QStringList{QStringLiteral("Foram soltos 2 arquivos: nenhum foi anexado. Solte um arquivo de "
                                        "imagem por vez."),
                         QStringLiteral("Só um arquivo de imagem pode ser solto sobre a imagem: nada foi "
                                        "anexado."),
                         QStringLiteral("Unknown picture format.")}));
        QVERIFY(dialogs().questions.empty());

        dialogs().messages.clear();
        dialogs().questionAnswers.push_back(true);
        drop(target, {writePng(QStringLiteral("fornecedor.png"), solid(magenta))});
        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));
        QCOMPARE(dialogs().questions.size(), 1u);
        QVERIFY(
            dialogs().questions[0].text.startsWith(QStringLiteral("A imagem será convertida para JPEG.")));
        QVERIFY(storedText(fixture::conditionerNoPicture).starts_with("/9j/"));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
    }

    // Ctrl+V on the details page stores the clipboard's picture as a JPEG, after the conversion question and
    // the replacement question; Ctrl+Z puts the previous text back byte for byte. A clipboard without a
    // picture stores nothing.
    void thePastedPictureIsStoredAsJpegAndCanBeUndone() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        const std::string text = storedText(fixture::lipstickBmp);
        showProduct(fixture::lipstickBmp, Control::Details);

        QGuiApplication::clipboard()->setText(QStringLiteral("não é imagem"));
        pressPaste(window);
        QCOMPARE(m_fw->messageTexts(),
                 QStringList{QStringLiteral("A área de transferência não tem uma imagem.")});
        QCOMPARE(storedText(fixture::lipstickBmp), text);

        QGuiApplication::clipboard()->setImage(solid(magenta, QSize(120, 90)));
        dialogs().questionAnswers = {true, true};
        pressPaste(window);
        QCOMPARE(dialogs().questions.size(), 2u);
        QCOMPARE(dialogs().questions[0].text,
                 QStringLiteral("Substituir a imagem do produto 104 – BATOM MATTE VERMELHO PAIXÃO?"));
        QCOMPARE(
            dialogs().questions[1].text,
            QStringLiteral("A imagem será convertida para JPEG.\nA imagem vem da área de transferência; os "
                           "programas que leem as fotos do cadastro conhecem só JPEG e BMP. Continuar?"));
        const std::string pasted = storedText(fixture::lipstickBmp);
        QVERIFY(pasted.starts_with("/9j/"));
        QCOMPARE(storedSize(pasted), QSize(120, 90));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));
        QCOMPARE(m_fw->messageTexts().size(), 1);

        window.btnBuscarImagem->setFocus();
        QTest::keyClick(window.btnBuscarImagem, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(storedText(fixture::lipstickBmp), text);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::lipstickColour));
    }

    // With "Reduzir fotos maiores que N pixels ao anexar" on, a longer photo is stored upright as a JPEG
    // whose longest side is N, and a smaller one is stored as it is. The setting is kept for the next run.
    void theReductionSettingBoundsEveryAttachAndIsKept() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openActiveWindow();
        QVERIFY(!window.chkReduzirFotos->isChecked());
        QVERIFY(!window.spnLadoMaximo->isEnabled());
        setReduction(true, 200);
        QVERIFY(window.spnLadoMaximo->isEnabled());

        showProduct(fixture::conditionerNoPicture, Control::Details);
        drop(*window.img2, {writeJpeg(QStringLiteral("grande.jpg"), solid(magenta, QSize(400, 300)))});
        const std::string reduced = storedText(fixture::conditionerNoPicture);
        QCOMPARE(storedSize(reduced), QSize(200, 150));
        QVERIFY(test::closeTo(test::shownColour(window.img2), magenta));

        const std::vector<std::uint8_t> small = seed::encodeJpeg(solid(Qt::cyan, QSize(200, 100)), 95);
        dialogs().questionAnswers.push_back(true);
        drop(*window.img2, {writeFile(QStringLiteral("pequena.jpg"), bytesOf(small))});
        QCOMPARE(storedText(fixture::conditionerNoPicture), images::EncodeBase64(small));
        QVERIFY2(dialogs().messages.empty(), qPrintable(m_fw->messageTexts().join('\n')));

        ui::TfrmQuelmora& next = openActiveWindow();
        QVERIFY(next.chkReduzirFotos->isChecked());
        QCOMPARE(next.spnLadoMaximo->value(), 200);
    }
};

QUELMORA_WINDOW_TEST_MAIN(DropAndPasteTest)

#include "DropAndPasteTest.moc"
