// The window and sys.txt: the server's name at start-up, the warning and the end request when the file is
// missing, an unreadable file, and the reading again before every close of the open connection.
#include "RecordingDialogs.h"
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

class ProgramFolder {
public:
    std::filesystem::path serverFile() const { return path() / "sys.txt"; }
    void write(const std::string& content) const { std::ofstream(serverFile(), std::ios::binary) << content; }
    config::ServerFilePlaces places() const { return {path(), path() / "fallback" / "sys.txt"}; }

private:
    std::filesystem::path path() const { return m_folder.path().toStdString(); }
    QTemporaryDir m_folder;
};

} // namespace

class ServerFileFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<seed::SeedConnection> m_admin;
    std::unique_ptr<test::RecordingDialogs> m_dialogs;
    std::unique_ptr<app::Application> m_app;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<ui::TfrmQuelmora> m_window;

    ui::TfrmQuelmora& openWindow(catalog::ConnectionSettings settings = {}) {
        m_window = std::make_unique<ui::TfrmQuelmora>(*m_app, std::move(settings), m_folder->places());
        return *m_window;
    }

    void expectOnlyMessage(const QString& text, const QString& caption, app::MessageIcon icon) {
        QCOMPARE(m_dialogs->messages.size(), 1u);
        QCOMPARE(m_dialogs->messages[0].text, text);
        QCOMPARE(m_dialogs->messages[0].caption, caption);
        QCOMPARE(m_dialogs->messages[0].icon, icon);
    }

    // Ends the window's connection from the server's side, as a server restart or a network fault would.
    void killWindowConnection() {
        const std::string id = m_admin->scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE "
                                               "DB='beleza' AND ID<>CONNECTION_ID() LIMIT 1");
        QVERIFY(!id.empty());
        m_admin->execute("KILL " + id);
    }

private slots:
    void initTestCase() {
        m_admin = std::make_unique<seed::SeedConnection>();
        seed::loadFixture(*m_admin);
    }

    void init() {
        m_dialogs = std::make_unique<test::RecordingDialogs>();
        m_app = std::make_unique<app::Application>(*m_dialogs, QStringLiteral("Quelmora"));
        m_folder = std::make_unique<ProgramFolder>();
    }

    void cleanup() {
        m_window.reset();
        m_app.reset();
        m_folder.reset();
    }

    void serverNameComesFromTheFile() {
        m_folder->write("localhost\r\nsecond line\r\n");
        ui::TfrmQuelmora& window = openWindow();
        QCOMPARE(window.UniConnection1.server(), std::string("localhost"));
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), seed::fixture::listedCount);
        QVERIFY(!m_app->isTerminating());
        QVERIFY(m_dialogs->messages.empty());
    }

    void missingFileWarnsSearchesAnywayAndEndsTheProgram() {
        ui::TfrmQuelmora& window = openWindow();
        expectOnlyMessage(missingFileText, QStringLiteral("Atenção"), app::MessageIcon::Warning);
        QVERIFY(m_app->isTerminating());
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
        m_window.reset();
        QCOMPARE(m_dialogs->messages.size(), 2u);
        QCOMPARE(m_dialogs->messages[1].text, missingFileText);
    }

    void unreadableFileIsReportedAndTheWindowOpensOnTheDetails() {
        std::filesystem::create_symlink("/proc/self/mem", m_folder->serverFile());
        ui::TfrmQuelmora& window = openWindow();
        expectOnlyMessage(QString::fromLocal8Bit(std::strerror(EIO)) + '.', QStringLiteral("Quelmora"),
                          app::MessageIcon::Error);
        QVERIFY(!m_app->isTerminating());
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QVERIFY(!window.qryLista.isOpen());
        QCOMPARE(window.UniConnection1.server(), std::string("localhost"));

        // The first change of the search text runs the search on the definition's server.
        QTest::keyClicks(window.Edit1, "sha");
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(window.qryLista.recordCount(), 1);

        // Reading at the end of the run fails again: it is reported, and the window still goes.
        m_window.reset();
        QCOMPARE(m_dialogs->messages.size(), 2u);
        QCOMPARE(m_dialogs->messages[1].caption, QStringLiteral("Quelmora"));
    }

    void closingWithTheFileUnchangedShowsNothing() {
        m_folder->write("localhost");
        openWindow();
        m_window.reset();
        QVERIFY(m_dialogs->messages.empty());
        QVERIFY(!m_app->isTerminating());
    }

    void fileDeletedDuringTheRunWarnsAtTheEnd() {
        m_folder->write("localhost\n");
        ui::TfrmQuelmora& window = openWindow();
        QVERIFY(window.UniConnection1.isConnected());
        std::filesystem::remove(m_folder->serverFile());
        m_window.reset();
        expectOnlyMessage(missingFileText, QStringLiteral("Atenção"), app::MessageIcon::Warning);
        QVERIFY(m_app->isTerminating());
    }

    // A name changed in the file during the run is read when the data layer closes a lost connection, and the
    // next connect uses it: the close under way is not repeated.
    void nameChangedDuringTheRunIsUsedForTheNextConnect() {
        m_folder->write("localhost\n");
        catalog::ConnectionSettings unreachableElsewhere;
        unreachableElsewhere.port = 1; // only a TCP server name would use it
        ui::TfrmQuelmora& window = openWindow(unreachableElsewhere);
        QVERIFY(window.qryLista.isOpen());

        m_folder->write("127.0.0.1\n");
        killWindowConnection();
        QTest::keyClicks(window.Edit1, "s");
        QCOMPARE(window.UniConnection1.server(), std::string("127.0.0.1"));
        QVERIFY(!window.UniConnection1.isConnected());
        QTest::keyClicks(window.Edit1, "h");
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(m_dialogs->messages.empty());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ServerFileFlowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ServerFileFlowTest.moc"
