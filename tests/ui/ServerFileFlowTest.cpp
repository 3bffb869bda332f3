// The window and sys.txt: the server's name at start-up, the warning and the end request when the file is
// missing, an unreadable file, and the reading again before every close of the open connection.
#include "FixtureWindow.h"
#include "ProgramFolder.h"
#include "WindowTestMain.h"
#include "app/Application.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace quelmora;

namespace {

const QString missingFileText = QStringLiteral("Arquivo SYS.TXT não encontrado");

} // namespace

class ServerFileFlowTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    std::unique_ptr<test::ProgramFolder> m_folder;

    ui::TfrmQuelmora& openWindowIn(const test::ProgramFolder& folder,
                                   catalog::ConnectionSettings settings = {}) {
        return openWindow(
                   {.shown = false, .connection = std::move(settings), .serverFilePlaces = folder.places()})
            .window;
    }
    bool isTerminating() { return m_fw->application.isTerminating(); }

    void expectOnlyMessage(const QString& text, const QString& caption, app::MessageIcon icon) {
        QCOMPARE(dialogs().messages.size(), 1u);
        QCOMPARE(dialogs().messages[0].text, text);
        QCOMPARE(dialogs().messages[0].caption, caption);
        QCOMPARE(dialogs().messages[0].icon, icon);
    }

    // Ends the window's connections (its own and those of its searches, previews and counts) from the
    // server's side, as a server restart or a network fault would.
    void killWindowConnections() {
        const std::string ids = m_admin.scalar("SELECT GROUP_CONCAT(ID) FROM information_schema.PROCESSLIST "
                                               "WHERE DB='beleza' AND ID<>CONNECTION_ID()");
        QVERIFY(!ids.empty());
        for (const QString& id : QString::fromStdString(ids).split(u','))
            m_admin.execute("KILL " + id.toStdString());
    }

private slots:
    void init() { m_folder = std::make_unique<test::ProgramFolder>(); }

    void cleanup() {
        closeWindow();
        m_folder.reset();
    }

    void serverNameComesFromTheFile() {
        m_folder->write("localhost\r\nsecond line\r\n");
        ui::TfrmQuelmora& window = openWindowIn(*m_folder);
        QCOMPARE(window.UniConnection1.server(), std::string("localhost"));
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), seed::fixture::listedCount);
        QVERIFY(!isTerminating());
        QVERIFY(dialogs().messages.empty());
    }

    void missingFileWarnsSearchesAnywayAndEndsTheProgram() {
        ui::TfrmQuelmora& window = openWindowIn(*m_folder);
        expectOnlyMessage(missingFileText, QStringLiteral("Atenção"), app::MessageIcon::Warning);
        QVERIFY(isTerminating());
        // The start-up search still ran, against the definition's server, and the listing is in front.
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);

        // The message loop ends by itself as soon as it starts.
        window.show();
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(10000);
        QCOMPARE(QApplication::exec(), 0);

        // The connection is open, so its close at the end reads the file once more and warns again.
        m_fw->destroyWindow();
        QCOMPARE(dialogs().messages.size(), 2u);
        QCOMPARE(dialogs().messages[1].text, missingFileText);
    }

    void unreadableFileIsReportedAndTheWindowOpensOnTheDetails() {
        std::filesystem::create_symlink("/proc/self/mem", m_folder->serverFile());
        ui::TfrmQuelmora& window = openWindowIn(*m_folder);
        expectOnlyMessage(QString::fromLocal8Bit(std::strerror(EIO)) + '.', QStringLiteral("Quelmora"),
                          app::MessageIcon::Error);
        QVERIFY(!isTerminating());
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QVERIFY(!window.qryLista.isOpen());
        QCOMPARE(window.UniConnection1.server(), std::string("localhost"));

        // The first change of the search text runs the search on the definition's server.
        QTest::keyClicks(window.Edit1, "sha");
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), 1);

        // Reading at the end of the run fails again: it is reported, and the window still goes.
        m_fw->destroyWindow();
        QCOMPARE(dialogs().messages.size(), 2u);
        QCOMPARE(dialogs().messages[1].caption, QStringLiteral("Quelmora"));
    }

    void closingWithTheFileUnchangedShowsNothing() {
        m_folder->write("localhost");
        openWindowIn(*m_folder);
        m_fw->destroyWindow();
        QVERIFY(dialogs().messages.empty());
        QVERIFY(!isTerminating());
    }

    void fileDeletedDuringTheRunWarnsAtTheEnd() {
        m_folder->write("localhost\n");
        ui::TfrmQuelmora& window = openWindowIn(*m_folder);
        QVERIFY(window.UniConnection1.isConnected());
        std::filesystem::remove(m_folder->serverFile());
        m_fw->destroyWindow();
        expectOnlyMessage(missingFileText, QStringLiteral("Atenção"), app::MessageIcon::Warning);
        QVERIFY(isTerminating());
    }

    // A name changed in the file during the run is read when the data layer closes a lost connection, and the
    // next connect uses it: the close under way is not repeated.
    void nameChangedDuringTheRunIsUsedForTheNextConnect() {
        m_folder->write("localhost\n");
        catalog::ConnectionSettings unreachableElsewhere;
        unreachableElsewhere.port = 1; // only a TCP server name would use it
        ui::TfrmQuelmora& window = openWindowIn(*m_folder, unreachableElsewhere);
        QVERIFY(window.qryLista.isOpen());

        m_folder->write("127.0.0.1\n");
        killWindowConnections();
        QTest::keyClicks(window.Edit1, "s");
        QCOMPARE(window.UniConnection1.server(), std::string("127.0.0.1"));
        QVERIFY(!window.UniConnection1.isConnected());
        QTest::keyClicks(window.Edit1, "h");
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(dialogs().messages.empty());
    }

    // The warning of a missing file shows while the lost connection closes, in the middle of the search
    // that found it lost. What the user does meanwhile does not run inside that search: a double-click is
    // dropped, and the text typed is searched once the warning is gone, on a new connection.
    void eventsDuringTheWarningWaitForTheSearchUnderWay() {
        m_folder->write("localhost\n");
        ui::TfrmQuelmora& window = openWindowIn(*m_folder);
        QVERIFY(window.qryLista.isOpen());
        std::filesystem::remove(m_folder->serverFile());
        killWindowConnections();
        int changesDuringTheWarning = 0;
        dialogs().whileShown = [&] {
            catalog::DataSource watcher(window.qryLista);
            watcher.setDataChangeHandler([&](catalog::DataChange) { ++changesDuringTheWarning; });
            QTest::keyClicks(window.Edit1, "h");
            emit window.DBGrid1->doubleClickedAnywhere();
            QVERIFY(!window.qryImagePro.isOpen());
        };
        QTest::keyClicks(window.Edit1, "s");

        expectOnlyMessage(missingFileText, QStringLiteral("Atenção"), app::MessageIcon::Warning);
        QCOMPARE(changesDuringTheWarning, 0);
        QCOMPARE(window.Edit1->text(), QStringLiteral("SH"));
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), 1);
        QCOMPARE(window.DBText1->text(), QString::number(seed::fixture::shampooTwoPictures));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
    }
};

QUELMORA_WINDOW_TEST_MAIN(ServerFileFlowTest)

#include "ServerFileFlowTest.moc"
