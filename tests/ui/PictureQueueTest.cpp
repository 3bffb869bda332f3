// The picture queue: the next and previous product without a picture, by keys and by the button, past the
// list's rows, with pictures stored meanwhile by others; an attach by keys alone; the count of products
// without a picture.
#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

using namespace quelmora;
namespace fixture = seed::fixture;

class PictureQueueTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    // A key as the user presses it, wherever the focus is.
    static void press(ui::TfrmQuelmora& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, key, modifiers);
    }

    static int shownProduct(const ui::TfrmQuelmora& window) { return window.DBText1->text().toInt(); }

    // Gives the product a picture from another connection, as another user's attach would.
    void givePicture(int codprod) {
        m_admin.execute("INSERT INTO beleza.fotoproduto (codprod, foto) SELECT " + std::to_string(codprod) +
                        ", foto FROM beleza.fotoproduto WHERE codprod=" + std::to_string(fixture::soapJpeg));
    }

    QStringList messages() {
        QStringList texts;
        for (const auto& message : dialogs().messages)
            texts << message.text;
        return texts;
    }

private slots:
    void init() { seed::loadFixture(m_admin); }
    void cleanup() { closeWindow(); }

    // From the listing's first row, F3 goes through the products without a picture in the list's order: a
    // row whose text is NULL, empty or no picture counts as none. At the end it says so and stays.
    void theQueueFollowsTheListsOrder() {
        ui::TfrmQuelmora& window = openActiveWindow();
        QCOMPARE(shownProduct(window), fixture::micellarWater);
        QList<int> opened;
        for (int step = 0; step < 5; ++step) {
            press(window, Qt::Key_F3);
            QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
            opened << shownProduct(window);
            QCOMPARE(QString::fromStdString(window.qryImagePro.statement()),
                     QStringLiteral("select * from fotoproduto\r\nwhere codprod=%1").arg(opened.last()));
        }
        QCOMPARE(opened, (QList<int>{fixture::cologneNullFoto, fixture::conditionerNoPicture,
                                     fixture::deodorantNoReference, fixture::nailPolishEmptyFoto,
                                     fixture::mascaraNotAPicture}));
        QVERIFY(dialogs().messages.empty());

        press(window, Qt::Key_F3);
        QCOMPARE(messages(), QStringList{QStringLiteral("Todos os produtos têm imagem")});
        QCOMPARE(shownProduct(window), fixture::mascaraNotAPicture);

        press(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(shownProduct(window), fixture::nailPolishEmptyFoto);
        QTest::mouseClick(window.btnProximoSemImagem, Qt::LeftButton);
        QCOMPARE(shownProduct(window), fixture::mascaraNotAPicture);
    }

    // The queue asks the server for the next product, so it reaches past the list's 100 rows and skips a
    // product that another user gave a picture meanwhile.
    void theQueueReachesPastTheListsRows() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        constexpr int first = 5000; // "ZZ LOTE 0001"; 5000 + n is "ZZ LOTE" n + 1
        seed::addBulkProducts(m_admin, first, 150, "ZZ LOTE");
        for (int code = first + 1; code < first + 120; ++code)
            givePicture(code);
        ui::TfrmQuelmora& window = openActiveWindow();
        QTest::keyClicks(window.Edit1, "ZZ LOTE");
        QCOMPARE(window.qryLista.recordCount(), 100);
        QCOMPARE(shownProduct(window), first);

        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), first + 120);
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(first + 120));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);

        givePicture(first + 121);
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), first + 122);
        press(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(shownProduct(window), first + 120);
        press(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(shownProduct(window), first);
        QVERIFY(dialogs().messages.empty());
    }

    // Under "SEM IMAGEM" the list holds no product with a picture row; F3 reaches one whose row holds no
    // picture all the same, and the list then shows every product from it on, standing on it.
    void underSemImagemTheQueueListsAProductWhoseRowHoldsNoPicture() {
        ui::TfrmQuelmora& window = openActiveWindow();
        window.CheckBox1->setChecked(true);
        QCOMPARE(shownProduct(window), fixture::micellarWater);
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::cologneNullFoto);
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(fixture::cologneNullFoto));
        QCOMPARE(window.qryLista.recordCount(), 7); // COLÔNIA to SHAMPOO, with a picture or not
        QVERIFY(!QString::fromStdString(window.qryLista.statement()).contains(QStringLiteral("fotoproduto")));
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::conditionerNoPicture);
        QCOMPARE(window.qryLista.recordCount(), 7);
        QVERIFY(dialogs().messages.empty());
    }

    // With the server gone, F3 reports the error as every command does; once it is back, the queue goes on
    // from the product shown, and stays on the product it opens.
    void theQueueResumesAfterTheServerIsBack() {
        const auto startAgain = qScopeGuard([this] { startServer(); });
        ui::TfrmQuelmora& window = openActiveWindow();
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::cologneNullFoto);
        stopServer();
        press(window, Qt::Key_F3);
        QCOMPARE(dialogs().messages.size(), 1u);
        QCOMPARE(dialogs().messages[0].icon, app::MessageIcon::Error);
        QCOMPARE(shownProduct(window), fixture::cologneNullFoto);
        startServer();
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::conditionerNoPicture);
        QCOMPARE(dialogs().messages.size(), 1u);
        // The connect the move made is followed by no search that would take the list off the product.
        QCoreApplication::processEvents();
        QCOMPARE(shownProduct(window), fixture::conditionerNoPicture);
    }

    // Ctrl+F brings the search forward with its text selected; F3 opens a product, Ctrl+O attaches, and the
    // page stays on the product, with the count one lower, ready for the next F3.
    void anAttachByKeysAlone() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        QTemporaryDir files;
        const QString photo = files.filePath(QStringLiteral("foto.jpg"));
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor(200, 0, 200));
        const auto bytes = seed::encodeJpeg(image, 95);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        ui::TfrmQuelmora& window = openActiveWindow();
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("3 produtos sem imagem de 9"));
        QVERIFY(window.lblSemImagem->isVisible());
        const QRect countPlace = window.lblSemImagem->geometry();
        QVERIFY(countPlace.width() >= window.lblSemImagem->sizeHint().width());
        QVERIFY(countPlace.left() > window.CheckBox1->geometry().right());
        QVERIFY(countPlace.right() < window.Panel1->width());

        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::cologneNullFoto);
        press(window, Qt::Key_F);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1); // F alone is no command
        press(window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QCOMPARE(QApplication::focusWidget(), window.Edit1);
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::conditionerNoPicture);

        dialogs().pictureAnswers.push_back(photo);
        press(window, Qt::Key_O, Qt::ControlModifier);
        QVERIFY2(dialogs().messages.empty(), qPrintable(messages().join('\n')));
        QCOMPARE(m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                                std::to_string(fixture::conditionerNoPicture)),
                 "1");
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(shownProduct(window), fixture::conditionerNoPicture);
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("2 produtos sem imagem de 9"));
        press(window, Qt::Key_F3);
        QCOMPARE(shownProduct(window), fixture::deodorantNoReference);
    }
};

QUELMORA_WINDOW_TEST_MAIN(PictureQueueTest)
#include "PictureQueueTest.moc"
