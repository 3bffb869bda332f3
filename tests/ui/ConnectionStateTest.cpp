// What the window says of its connection: a server name that the database client would misread is refused,
// and a server that cannot be reached is named on the listing page while searches fail.
#include "FixtureWindow.h"
#include "ProgramFolder.h"
#include "WindowTestMain.h"
#include "seed/Fixture.h"
#include "ui/ConnectionNotice.h"

#include <QtTest>
#include <chrono>
#include <memory>
#include <string>

using namespace quelmora;

namespace {} // namespace

class ConnectionStateTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    ui::ConnectionNotice& notice() { return *window().Panel1->findChild<ui::ConnectionNotice*>(); }

    // The window started on sys.txt holding `firstLine` and CR LF; a server that does not answer is given up
    // soon.
    ui::TfrmQuelmora& startOn(const test::ProgramFolder& folder, const std::string& firstLine) {
        folder.write(firstLine + "\r\n");
        test::WindowOptions options;
        options.connection.connectTimeout = std::chrono::seconds(3);
        options.serverFilePlaces = folder.places();
        return openWindow(std::move(options)).window;
    }

private slots:
    void cleanup() { closeWindow(); }

    void aNameTheClientWouldMisreadIsRefused_data() {
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<QString>("fault"); // empty: the name goes to the client as read
        QTest::newRow("empty") << QByteArray() << QStringLiteral("o nome está vazio");
        QTest::newRow("CR LF only") << QByteArray("\r\n") << QStringLiteral("o nome está vazio");
        QTest::newRow("garbage bytes") << QByteArray("\x01\xFF\xFE\x80lixo")
                                       << QStringLiteral("caractere de controle 0x01 na posição 1");
        QTest::newRow("a list of hosts") << QByteArray("a,b") << QStringLiteral("vírgula na posição 2");
        QTest::newRow("NUL inside") << QByteArray("localhost\0x", 11)
                                    << QStringLiteral("byte nulo na posição 10");
        QTest::newRow("tab inside") << QByteArray("local\thost")
                                    << QStringLiteral("caractere de controle 0x09 na posição 6");
        QTest::newRow("trailing blank") << QByteArray("localhost ") << QString();
        QTest::newRow("IPv4 loopback") << QByteArray("127.0.0.1") << QString();
        QTest::newRow("IPv6 loopback") << QByteArray("::1") << QString();
        QTest::newRow("a name the resolver does not know") << QByteArray("db-01.loja.local") << QString();
    }
    // The private server listens only on its socket, which the client uses for the exact name "localhost":
    // no line below names it, and none may reach it.
    void aNameTheClientWouldMisreadIsRefused() {
        QFETCH(QByteArray, firstLine);
        QFETCH(QString, fault);
        test::ProgramFolder folder;
        ui::TfrmQuelmora& window = startOn(folder, firstLine.toStdString());

        QVERIFY(!window.UniConnection1.isConnected());
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(dialogs().messages.empty());
        QVERIFY(notice().isVisible());
        const QString shown = notice().fullText();
        QVERIFY2(shown.startsWith(QStringLiteral("Sem conexão com ")), qPrintable(shown));
        if (fault.isEmpty())
            QVERIFY2(!shown.contains(QStringLiteral("inválido")), qPrintable(shown));
        else
            QVERIFY2(shown.endsWith(QStringLiteral(": Nome de servidor inválido em sys.txt: ") + fault),
                     qPrintable(shown));
    }

    // The notice comes when the server goes, stays while searches fail, and goes with the first search that
    // succeeds; typing goes on meanwhile, no box is shown, and the password never appears.
    void theNoticeFollowsTheServer() {
        const auto startAgain = qScopeGuard([this] { startServer(); });
        ui::TfrmQuelmora& window = openWindow().window;
        QVERIFY(window.qryLista.isOpen());
        QVERIFY(!notice().isVisible());

        stopServer();
        QTest::keyClicks(window.Edit1, "s");
        QVERIFY(notice().isVisible());
        QVERIFY2(notice().fullText().startsWith(QStringLiteral("Sem conexão com localhost: ")),
                 qPrintable(notice().fullText()));
        QTest::keyClicks(window.Edit1, "h");
        QVERIFY(notice().isVisible());
        QVERIFY2(notice().fullText().contains(QStringLiteral("Can't connect")),
                 qPrintable(notice().fullText()));
        QVERIFY(!notice().fullText().contains(QString::fromStdString(test::optionFilePassword())));
        QVERIFY(!notice().toolTip().contains(QString::fromStdString(test::optionFilePassword())));
        QCOMPARE(window.Edit1->text(), QStringLiteral("SH"));
        QVERIFY(dialogs().messages.empty());

        startServer();
        QTest::keyClicks(window.Edit1, "a");
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::shampooTwoPictures));
        QVERIFY(!notice().isVisible());
        QVERIFY(dialogs().messages.empty());
    }

    // A text longer than the room for it ends in an ellipsis and keeps clear of the panel's controls.
    void theNoticeKeepsToItsPlace() {
        test::ProgramFolder folder;
        ui::TfrmQuelmora& window = startOn(folder, "servidor-com-um-nome-muito-longo.filial-sul.loja.local");
        QVERIFY(notice().isVisible());
        QVERIFY(notice().text().endsWith(QChar(0x2026)));
        QVERIFY(notice().geometry().left() > window.CheckBox1->geometry().right());
        QVERIFY(notice().geometry().right() < window.Panel1->width());
        QCOMPARE(notice().toolTip(), notice().fullText());
    }
};

QUELMORA_WINDOW_TEST_MAIN(ConnectionStateTest)
#include "ConnectionStateTest.moc"
