#include "FixtureWindow.h"
#include "RecordingDialogs.h"
#include "ServerLog.h"
#include "WindowTestMain.h"
#include "catalog/DataSource.h"
#include "images/Base64.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"
#include "ui/ConnectionNotice.h"
#include "ui/DataGrid.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

#include <QRegularExpression>
#include <QtTest>
#include <string>
#include <utility>

using namespace quelmora;

namespace {

// A catalogue that the server answers slowly: its tables are views over tables of their own, and each view
// holds its statement up with a SLEEP, once per statement.
const std::string slowDatabase = "lento";
constexpr int slowProducts = 12;
constexpr const char* searchSeconds = "0.5";
constexpr const char* pictureSeconds = "0.1";

// The picture of product `code`: one solid colour of its own.
QColor colourOf(int code) {
    return QColor::fromHsv(code * 360 / (slowProducts + 1), 255, 220);
}

void makeSlowCatalogue(seed::SeedConnection& admin) {
    seed::createCatalogSchema(admin, slowDatabase);
    const std::string db = "`" + slowDatabase + "`.";
    admin.execute("RENAME TABLE " + db + "cadprod TO " + db + "cadprod_dados, " + db + "fotoproduto TO " +
                  db + "fotoproduto_dados");
    for (int code = 1; code <= slowProducts; ++code) {
        const std::string number = (code < 10 ? "0" : "") + std::to_string(code);
        admin.execute("INSERT INTO " + db + "cadprod_dados (codprod, descricao, Referencia) VALUES (" +
                      std::to_string(code) + ", 'PRODUTO LENTO " + number + "', 'LEN-" + number + "')");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colourOf(code));
        admin.execute("INSERT INTO " + db + "fotoproduto_dados (codprod, foto) VALUES (" +
                      std::to_string(code) + ", '" + images::EncodeBase64(seed::encodeJpeg(picture, 95)) +
                      "')");
    }
    for (const auto& [table, seconds] :
         {std::pair{"cadprod", searchSeconds}, {"fotoproduto", pictureSeconds}})
        admin.execute("CREATE VIEW " + db + table + " AS SELECT d.* FROM " + db + table +
                      "_dados d JOIN (SELECT SLEEP(" + seconds + ") AS pausa) AS p");
}

} // namespace

// The window on a server that answers slowly, with the patience it has for its users: a search or a preview
// that is not answered within it goes on without the window, and only the newest one is ever shown.
class SlowServerTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    ui::TfrmQuelmora& openSlowWindow() {
        test::WindowOptions options;
        options.connection.database = slowDatabase;
        options.patience = ui::TfrmQuelmora::defaultPatience;
        ui::TfrmQuelmora& window = openWindow(std::move(options)).window;
        if (!settled(window) || window.qryLista.recordCount() != slowProducts)
            throw std::runtime_error("the slow catalogue was not listed");
        return window;
    }

    // Lets the window show what its searches and previews bring.
    static bool settled(const ui::TfrmQuelmora& window) {
        return QTest::qWaitFor([&] { return !window.hasWorkUnderWay(); }, 10000);
    }

    ui::ConnectionNotice& notice() { return *window().Panel1->findChild<ui::ConnectionNotice*>(); }

    // What Image1 shows is nothing, or the picture of the list's current product.
    bool previewShowsNothingOrTheCurrentProduct() {
        if (window().Image1->picture().isEmpty())
            return true;
        const int current = std::stoi(window().qryLista.fieldByName("codprod").text());
        return test::closeTo(test::shownColour(window().Image1), colourOf(current));
    }

    // The searches and the stops the server received, in order: S for a search, K for a KILL QUERY naming the
    // connection that ran the searches.
    QString searchesAndStops() {
        const std::string received =
            " FROM mysql.general_log WHERE command_type='Query' AND argument LIKE 'select * from cadprod%'";
        const std::string searchThread = m_admin.scalar("SELECT MIN(thread_id)" + received);
        if (m_admin.scalar("SELECT COUNT(DISTINCT thread_id)" + received) != "1")
            return QStringLiteral("searches on more than one connection");
        return QString::fromStdString(m_admin.scalar(
            "SELECT GROUP_CONCAT(IF(argument LIKE 'KILL%','K','S') ORDER BY event_time SEPARATOR '') FROM "
            "mysql.general_log WHERE command_type='Query' AND (argument LIKE 'select * from cadprod%' OR "
            "argument = 'KILL QUERY " +
            searchThread + "')"));
    }

private slots:
    void initTestCase() { makeSlowCatalogue(m_admin); }
    void cleanupTestCase() { m_admin.execute("DROP DATABASE IF EXISTS `" + slowDatabase + "`"); }

    // The window opens at once, and its list, its preview and its count come as the server answers them.
    void theWindowOpensWithoutWaitingForTheServer() {
        test::WindowOptions options;
        options.connection.database = slowDatabase;
        options.patience = ui::TfrmQuelmora::defaultPatience;
        ui::TfrmQuelmora& window = openWindow(std::move(options)).window;
        QVERIFY(window.hasWorkUnderWay());
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(!window.lblSemImagem->isVisible());
        QVERIFY(settled(window));
        QCOMPARE(window.qryLista.recordCount(), slowProducts);
        QVERIFY(test::closeTo(test::shownColour(window.Image1), colourOf(1)));
        QVERIFY(window.lblSemImagem->isVisible());
        QCOMPARE(window.lblSemImagem->text(), QStringLiteral("0 produtos sem imagem de 12"));
        QVERIFY(dialogs().messages.empty());
    }

    // Each key of a quick typing asks for its search; the server stops every one overtaken while it ran, and
    // only the newest text's rows are ever listed.
    void aSlowSearchOvertakenByANewerTextIsStoppedAndNeverShown() {
        ui::TfrmQuelmora& window = openSlowWindow();
        QStringList opened;
        window.dscLista.addLink([&](catalog::DataChange change) {
            if (change == catalog::DataChange::Opened)
                opened << QString::fromStdString(window.qryLista.statement());
        });
        m_log.clear();
        test::typeText(window.Edit1, QStringLiteral("LENTO 0"));
        QVERIFY(window.hasWorkUnderWay());
        QVERIFY(opened.isEmpty());
        QCOMPARE(window.qryLista.recordCount(), slowProducts);
        QVERIFY(settled(window));
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.front().contains(QStringLiteral("'%LENTO 0%'")), qPrintable(opened.front()));
        QCOMPARE(test::codesListed(window), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        const QString received = searchesAndStops();
        QVERIFY2(QRegularExpression(QStringLiteral("^(SK+)+S$")).match(received).hasMatch(),
                 qPrintable(received));
        QVERIFY(test::closeTo(test::shownColour(window.Image1), colourOf(1)));
        QVERIFY(dialogs().messages.empty());
    }

    // Closing the window stops its search and closes its connections, and nothing it asked for comes after.
    void theWindowClosedDuringASearchEndsCleanly() {
        ui::TfrmQuelmora& window = openSlowWindow();
        m_log.clear();
        test::typeText(window.Edit1, QStringLiteral("P"));
        QVERIFY(window.hasWorkUnderWay());
        m_fw->destroyWindow();
        QTest::qWait(int(std::stod(searchSeconds) * 1000));
        QVERIFY(m_fw->dialogs.messages.empty());
        QCOMPARE(searchesAndStops(), QStringLiteral("SK"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_admin.scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE db='" +
                                      slowDatabase + "'") == "0";
            },
            5000));
    }

    // A server that stops while a search runs: no box, the list closed and the panel naming the server; once
    // it is back, the next key lists again.
    void theServerStoppedDuringASearch() {
        const auto startAgain = qScopeGuard([this] { startServer(); });
        ui::TfrmQuelmora& window = openSlowWindow();
        test::typeText(window.Edit1, QStringLiteral("P"));
        QVERIFY(window.hasWorkUnderWay());
        stopServer();
        QVERIFY(settled(window));
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(notice().isVisible());
        QVERIFY(dialogs().messages.empty());
        startServer();
        test::typeText(window.Edit1, QStringLiteral("R"));
        QVERIFY(settled(window));
        QCOMPARE(window.qryLista.recordCount(), slowProducts);
        QVERIFY(!notice().isVisible());
        QVERIFY(dialogs().messages.empty());
    }

    // Holding the down arrow over products whose pictures come slowly: Image1 shows nothing or the current
    // product's picture at every moment, and at the end exactly the last row's.
    void holdingTheArrowShowsExactlyTheLastRowsPicture() {
        ui::TfrmQuelmora& window = openSlowWindow();
        QVERIFY(test::closeTo(test::shownColour(window.Image1), colourOf(1)));
        window.DBGrid1->setFocus();
        for (int move = 1; move < slowProducts; ++move) {
            QTest::keyClick(window.DBGrid1, Qt::Key_Down);
            QVERIFY(previewShowsNothingOrTheCurrentProduct());
            QTest::qWait(20);
            QVERIFY(previewShowsNothingOrTheCurrentProduct());
        }
        QCOMPARE(window.qryLista.currentRow(), slowProducts - 1);
        QVERIFY(settled(window));
        QVERIFY(test::closeTo(test::shownColour(window.Image1), colourOf(slowProducts)));
        QVERIFY(dialogs().messages.empty());
    }
};

QUELMORA_WINDOW_TEST_MAIN(SlowServerTest)
#include "SlowServerTest.moc"
