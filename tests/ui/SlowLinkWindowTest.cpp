// The window on a server reached over a slow link, or whose link is cut: typing, switching pages and closing
// never wait for the connect, the panel says what the connect is doing, and the newest text is searched once
// the connection is there.
#include "FixtureWindow.h"
#include "ProgramFolder.h"
#include "SlowLink.h"
#include "WindowTestMain.h"
#include "catalog/ProductStatements.h"
#include "images/Base64.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"
#include "ui/ConnectionNotice.h"
#include "ui/ImageControl.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace quelmora;

class SlowLinkWindowTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    std::unique_ptr<quelmora::testing::SlowLink> m_link;
    test::ProgramFolder m_folder;

    ui::ConnectionNotice& notice() { return *window().Panel1->findChild<ui::ConnectionNotice*>(); }

    // The window with the patience it has for its users, reaching the server through the link.
    ui::TfrmQuelmora& openOnTheLink(std::chrono::seconds connectTimeout = std::chrono::seconds(2)) {
        test::WindowOptions options;
        options.serverFilePlaces = m_folder.places();
        options.connection.port = m_link->port();
        options.connection.connectTimeout = connectTimeout;
        options.patience = ui::TfrmQuelmora::defaultPatience;
        return openWindow(std::move(options)).window;
    }

    static bool settled(const ui::TfrmQuelmora& window) {
        return QTest::qWaitFor([&] { return !window.hasWorkUnderWay(); }, 20000);
    }

private slots:
    void initTestCase() {
        m_link = std::make_unique<quelmora::testing::SlowLink>(std::string(std::getenv("MARIADB_HOME")) +
                                                               "/mysqld.sock");
        m_folder.write(m_link->host() + "\r\n");
    }
    void cleanupTestCase() { m_link.reset(); }
    void init() { m_link->switchOn(); }
    void cleanup() { closeWindow(); }

    // Every key of a typing while the link connects goes on at once; once connected, only the newest text
    // is searched, and the notice goes.
    void typingWhileConnectingSearchesTheNewestTextOnce() {
        m_log.clear();
        ui::TfrmQuelmora& window = openOnTheLink();
        QVERIFY(window.hasWorkUnderWay());
        QVERIFY(notice().isVisible());
        QCOMPARE(notice().fullText(), QStringLiteral("Conectando a %1...").arg(m_link->host().c_str()));
        QTest::keyClicks(window.Edit1, "SHAMPOO");
        QCOMPARE(window.Edit1->text(), QStringLiteral("SHAMPOO"));
        QVERIFY(!window.UniConnection1.isConnected());

        QVERIFY(settled(window));
        QVERIFY(window.UniConnection1.isConnected());
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(m_log.searches(), 1);
        QVERIFY2(QString::fromStdString(m_log.lastSearch()).contains(QStringLiteral("'%SHAMPOO%'")),
                 m_log.lastSearch().c_str());
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::shampooTwoPictures));
        QVERIFY(!notice().isVisible());
        QVERIFY(dialogs().messages.empty());
    }

    // With the server as if switched off, the window opens, takes keys and switches pages while its one
    // connect waits for its time-out; then the notice says why it failed, and no other attempt is made until
    // the user asks for data again, which connects once the link is back.
    void typingWhileTheServerIsSwitchedOffWaitsForNothing() {
        m_link->switchOff();
        ui::TfrmQuelmora& window = openOnTheLink();
        QCOMPARE(notice().fullText(), QStringLiteral("Conectando a %1...").arg(m_link->host().c_str()));
        QTest::keyClicks(window.Edit1, "SHA");
        window.PageControl1->setCurrentWidget(window.TabSheet1);
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        QCOMPARE(window.Edit1->text(), QStringLiteral("SHA"));
        QVERIFY(window.hasWorkUnderWay());
        QVERIFY(!window.qryLista.isOpen());

        QVERIFY(settled(window));
        QVERIFY2(notice().fullText().startsWith(
                     QStringLiteral("Sem conexão com %1: ").arg(m_link->host().c_str())),
                 qPrintable(notice().fullText()));
        QVERIFY(!window.UniConnection1.isConnected());
        QVERIFY(!window.qryLista.isOpen());
        QTest::qWait(200);
        QVERIFY(!window.hasWorkUnderWay());
        QVERIFY(dialogs().messages.empty());

        m_link->switchOn();
        QTest::keyClicks(window.Edit1, "M");
        QVERIFY(settled(window));
        QVERIFY(window.qryLista.isOpen());
        QVERIFY(QString::fromStdString(window.qryLista.statement()).contains(QStringLiteral("'%SHAM%'")));
        QVERIFY(!notice().isVisible());
        QVERIFY(dialogs().messages.empty());
    }

    // After a picture is removed the list is read again away from the window's thread: it keeps its rows
    // until the answer comes, then lists the product now without a picture and stands on it.
    void theListKeepsItsRowsUntilItIsReadAgain() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        ui::TfrmQuelmora& window = openOnTheLink();
        QVERIFY(settled(window));
        m_fw->doubleClickProduct(seed::fixture::soapJpeg);
        window.CheckBox1->setChecked(true);
        QVERIFY(settled(window));
        const int withoutPicture = window.qryLista.recordCount();
        const QPoint at = window.img2->rect().center();
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, at, window.img2->mapToGlobal(at));
        QApplication::sendEvent(window.img2, &menuAsked);
        dialogs().questionAnswers.push_back(true);
        window.actRemoverImagem->trigger();

        QCOMPARE(dialogs().questions.size(), 1u);
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), withoutPicture);
        QVERIFY(settled(window));
        QCOMPARE(window.qryLista.recordCount(), withoutPicture + 1);
        QCOMPARE(window.qryLista.fieldByName("codprod").text(), std::to_string(seed::fixture::soapJpeg));
        QVERIFY(dialogs().messages.empty());
    }

    // F3 asks the server on the search's worker: the key returns before the answer, the window goes on
    // meanwhile, and the product found opens once it comes. A move that overtakes a search still under way
    // lists the text's rows from the product found, not the rows of the text before.
    void theQueueMovesWhileTheLinkIsSlow() {
        ui::TfrmQuelmora& window = openOnTheLink();
        QVERIFY(settled(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(window.Edit1, Qt::Key_F3);
        QVERIFY(window.hasWorkUnderWay());
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QVERIFY(settled(window));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::cologneNullFoto));
        QCOMPARE(QString::fromStdString(window.qryImagePro.statement()),
                 QStringLiteral("select * from fotoproduto\r\nwhere codprod=%1")
                     .arg(seed::fixture::cologneNullFoto));

        window.PageControl1->setCurrentWidget(window.TabSheet2);
        QTest::keyClicks(window.Edit1, "ES");
        QTest::keyClick(window.Edit1, Qt::Key_F3);
        QCOMPARE(window.Edit1->text(), QStringLiteral("ES"));
        QVERIFY(settled(window));
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::deodorantNoReference));
        QVERIFY2(QString::fromStdString(window.qryLista.statement()).contains(QStringLiteral("'%ES%'")),
                 window.qryLista.statement().c_str());
        QCOMPARE(window.qryLista.recordCount(), 2);
        QVERIFY(dialogs().messages.empty());
    }

    // A double-click once the window's connection is lost does not connect on the window's thread: with the
    // server as if switched off, the click returns at once, typing goes on, and the notice says why the
    // connect failed; no box is shown for it, and nothing opens.
    void aDoubleClickWhileTheServerIsSwitchedOffWaitsForNothing() {
        const auto startAgain = qScopeGuard([this] { startServer(); });
        ui::TfrmQuelmora& window = openOnTheLink(std::chrono::seconds(4));
        QVERIFY(settled(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        stopServer();
        QTest::keyClick(window.DBGrid1, Qt::Key_F3);
        QVERIFY(settled(window));
        QCOMPARE(dialogs().messages.size(), 1u);
        QVERIFY(!window.UniConnection1.isConnected());
        QVERIFY(window.qryLista.isOpen());
        startServer();
        m_link->switchOff();

        QElapsedTimer clicking;
        clicking.start();
        m_fw->doubleClickProduct(seed::fixture::micellarWater); // the current row: no preview is asked
        QVERIFY2(clicking.elapsed() < 2000, qPrintable(QString::number(clicking.elapsed())));
        QCOMPARE(notice().fullText(), QStringLiteral("Conectando a %1...").arg(m_link->host().c_str()));
        QTest::keyClicks(window.Edit1, "SA");
        QCOMPARE(window.Edit1->text(), QStringLiteral("SA"));
        QVERIFY(window.hasWorkUnderWay());

        QVERIFY(settled(window));
        QVERIFY2(notice().fullText().startsWith(
                     QStringLiteral("Sem conexão com %1: ").arg(m_link->host().c_str())),
                 qPrintable(notice().fullText()));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QVERIFY2(dialogs().messages.size() == 1u, qPrintable(m_fw->messageTexts().join('|')));

        m_link->switchOn();
        QTest::keyClick(window.Edit1, Qt::Key_Backspace);
        QVERIFY(settled(window));
        m_fw->doubleClickProduct(seed::fixture::soapJpeg);
        QVERIFY(settled(window));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::soapJpeg));
        QCOMPARE(dialogs().messages.size(), 1u);
    }

    // A product's stored photo is megabytes of text: the double-click reads it while the window takes its
    // events (a timer ticks all along the read), then shows the photo on the details page.
    void aDoubleClickReadsALargePictureWithoutFreezingTheWindow() {
        const auto reloadFixture = fixtureReloadedAtEnd();
        const QSize photoSize(2400, 1800);
        m_admin.execute("UPDATE beleza.fotoproduto SET foto='" +
                        m_admin.escape(images::EncodeBase64(seed::encodeJpeg(
                            seed::drawPhoto(5, photoSize.width(), photoSize.height()), 95))) +
                        "' WHERE codprod=" + std::to_string(seed::fixture::soapJpeg));
        ui::TfrmQuelmora& window = openOnTheLink();
        QVERIFY(settled(window));
        const std::string pictureRows =
            catalog::productPictureRows(std::to_string(seed::fixture::soapJpeg)).text();
        // Ticks while the handler reads: the rows are asked for, not yet there.
        int ticksWhileReading = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!window.qryImagePro.isOpen() && window.qryImagePro.statement() == pictureRows)
                ++ticksWhileReading;
        });
        watch.start(15);
        m_fw->doubleClickProduct(seed::fixture::soapJpeg);
        watch.stop();

        QVERIFY2(ticksWhileReading > 5, qPrintable(QString::number(ticksWhileReading)));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::soapJpeg));
        QCOMPARE(window.img2->picture().size(), photoSize);
        QVERIFY(dialogs().messages.empty());
    }

    // The replacement question's facts (the stored picture, the product's description) are read while the
    // window takes its events: its timers run during Ctrl+V, and the question is the one the window asks.
    void theReplacementQuestionIsAskedWithoutFreezingTheWindow() {
        ui::TfrmQuelmora& window = openOnTheLink();
        QVERIFY(settled(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        m_fw->doubleClickProduct(seed::fixture::soapJpeg);
        QVERIFY(settled(window));
        QImage magenta(60, 40, QImage::Format_RGB32);
        magenta.fill(QColor(200, 0, 200));
        QGuiApplication::clipboard()->setImage(magenta);
        // A moment into the key's handling, well before the server's answers can come over the link.
        std::optional<std::size_t> questionsWhileHandling;
        QTimer::singleShot(20, [&] { questionsWhileHandling = dialogs().questions.size(); });
        window.btnBuscarImagem->setFocus();
        QTest::keyClick(window.btnBuscarImagem, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(questionsWhileHandling, std::optional<std::size_t>(0));
        QCOMPARE(dialogs().questions.size(), 1u);
        QCOMPARE(dialogs().questions[0].text,
                 QStringLiteral("Substituir a imagem do produto 101 – SABONETE LÍQUIDO ERVA-DOCE 250ML?"));
        QVERIFY(dialogs().messages.empty());
    }

    // Closing does not wait for a connect that would take its whole time-out.
    void closingWhileConnectingDoesNotWaitForTheTimeOut() {
        m_link->switchOff();
        openOnTheLink(std::chrono::seconds(15));
        QVERIFY(window().hasWorkUnderWay());
        QElapsedTimer closing;
        closing.start();
        closeWindow();
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
    }
};

QUELMORA_WINDOW_TEST_MAIN(SlowLinkWindowTest)
#include "SlowLinkWindowTest.moc"
