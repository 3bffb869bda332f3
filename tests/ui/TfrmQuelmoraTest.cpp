/*
 * Drives the main window with keys, clicks and direct calls, then compares what its controls show
 * with the fixture's products, the searches in the server's log and the boxes recorded by the
 * dialogs. Each test opens its own window, and opening it already runs one search, so a test that
 * counts searches clears the log again after opening. Controls, the list's current row and the
 * code and description labels are checked together because they must agree after a move. Tests
 * that need focus, visibility or a real size show the window; others ask for notShown(). A test
 * that adds products takes a guard that reloads the fixture when it ends.
 */
#include "ui/TfrmQuelmora.h"

#include "FixtureWindow.h"
#include "RecordingDialogs.h"
#include "ServerLog.h"
#include "WindowTestMain.h"
#include "app/Application.h"
#include "catalog/DataSource.h"
#include "catalog/ProductStatements.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"
#include "ui/ImageControl.h"

#include <QHeaderView>
#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace quelmora;
namespace fixture = seed::fixture;

namespace {

// Built by the same function that the window's search is expected to use, so a comparison with it
// proves which statement was sent, not that the statement lists the right products; the lists of
// codes check that.
const QString emptySearch =
    QString::fromStdString(catalog::productSearch("", catalog::PictureFilter::Any).text());

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() are special names: they run around each test, and
// around each data row too.
class TfrmQuelmoraTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

    int productRows() { return std::stoi(m_admin.scalar("SELECT COUNT(*) FROM beleza.cadprod")); }

private slots:
    // Empties the log before the window opens, so that the opening search is the first one
    // counted.
    void init() { m_log.clear(); }

    // Runs even when a failed check has returned from the test early, so the next test or data row
    // does not meet the previous window.
    void cleanup() { closeWindow(); }

    void startOpensOnTheListingWithTheEmptySearch() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quelmora"));
        QCOMPARE(window.size(), QSize(1005, 522));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QVERIFY(window.Edit1->text().isEmpty());
        QVERIFY(!window.CheckBox1->isChecked());
        // Filling the controls at start must not set off further searches: the listing is read
        // once.
        QCOMPARE(m_log.searches(), 1);
        QCOMPARE(QString::fromStdString(m_log.lastSearch()), emptySearch);
        // QList compares in order, so a code that is repeated or out of place fails as well as a
        // missing one. The extra parentheses keep the macro from splitting the braced list at its
        // commas.
        QCOMPARE(test::codesListed(window),
                 (QList<int>{fixture::micellarWater, fixture::lipstickBmp, fixture::cologneNullFoto,
                             fixture::conditionerNoPicture, fixture::deodorantNoReference,
                             fixture::nailPolishEmptyFoto, fixture::mascaraNotAPicture, fixture::soapJpeg,
                             fixture::shampooTwoPictures}));
        // A freshly opened list has its first product current, and the dataset, the grid and the
        // two labels must all say so.
        QCOMPARE(window.qryLista.currentRow(), 0);
        QCOMPARE(window.DBGrid1->currentIndex().row(), 0);
        QCOMPARE(window.DBText1->text(), QString::number(fixture::micellarWater));
        QCOMPARE(window.DBText2->text(), QStringLiteral("ÁGUA MICELAR 100% PURA"));
        QVERIFY(dialogs().messages.empty());
    }

    void windowIsCentredAndKeepsItsSizeUnlessMaximised() {
        ui::TfrmQuelmora& window = openWindow().window;
        const QRect desktop = window.screen()->availableGeometry();
        // The frame is measured, title bar included, against the screen area left free by panels.
        // The tolerance is wider vertically than horizontally.
        QVERIFY(qAbs(window.frameGeometry().center().x() - desktop.center().x()) <= 10);
        QVERIFY(qAbs(window.frameGeometry().center().y() - desktop.center().y()) <= 40);
        // Equal minimum and maximum sizes keep the user from dragging the border, while the
        // maximise button stays available.
        QCOMPARE(window.minimumSize(), QSize(1005, 522));
        QCOMPARE(window.maximumSize(), QSize(1005, 522));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    void maximisedLayout() {
        ui::TfrmQuelmora& window = openWindow().window;
        const QRect designedSearchBox = window.Edit1->geometry();
        window.showMaximized();
        // The window system resizes the window in its own time, so the test waits for both sides
        // to grow past the designed 1005x522 before it measures anything.
        QTRY_VERIFY(window.width() > 1005 && window.height() > 522);
        QTRY_COMPARE(window.PageControl1->size(), window.size());
        const QWidget* page = window.TabSheet2;
        // The panel keeps its height of 41 and the picture its width of 391; the grid takes the
        // rest. On a page 1900 wide the grid spans x 0 to 1508 and the picture starts at 1509.
        QCOMPARE(window.Panel1->geometry(), QRect(0, 0, page->width(), 41));
        QCOMPARE(window.Image1->geometry(), QRect(page->width() - 391, 41, 391, page->height() - 41));
        QCOMPARE(window.DBGrid1->geometry(), QRect(0, 41, page->width() - 391, page->height() - 41));
        // The search box and the details page's controls are not stretched: only the listing
        // page's panel, grid and picture follow the window's size.
        QCOMPARE(window.Edit1->geometry(), designedSearchBox);
        QCOMPARE(window.img2->geometry(), QRect(3, 64, 391, 417));
        QCOMPARE(window.btnBuscarImagem->geometry(), QRect(3, 3, 257, 25));

        window.showNormal();
        QTRY_COMPARE(window.size(), QSize(1005, 522));
        // The window could only grow with its upper limit out of the way, so this checks that the
        // limit is back once the window is restored.
        QCOMPARE(window.maximumSize(), QSize(1005, 522));
    }

    void controlsStandWhereTheDefinitionPutsThem_data() {
        // The column types must match those given to QFETCH below exactly; the plain string
        // literals in the rows are stored as QString by Qt Test.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("hidden");
        // The name is the control's object name, the rectangle is relative to the parent, and the
        // last value says whether the control must stay out of sight.
        QTest::newRow("img1") << "img1"
                              << "TabSheet1" << QRect(320, 35, 257, 353) << true;
        QTest::newRow("img2") << "img2"
                              << "TabSheet1" << QRect(3, 64, 391, 417) << false;
        QTest::newRow("DBText1") << "DBText1"
                                 << "TabSheet1" << QRect(78, 31, 65, 17) << false;
        QTest::newRow("DBText2") << "DBText2"
                                 << "TabSheet1" << QRect(78, 45, 347, 17) << false;
        QTest::newRow("imgToStr64") << "imgToStr64"
                                    << "TabSheet1" << QRect(601, 35, 321, 353) << true;
        QTest::newRow("Button1") << "Button1"
                                 << "TabSheet1" << QRect(320, 392, 321, 25) << true;
        QTest::newRow("Button2") << "Button2"
                                 << "TabSheet1" << QRect(320, 423, 321, 25) << true;
        QTest::newRow("btnBuscarImagem") << "btnBuscarImagem"
                                         << "TabSheet1" << QRect(3, 3, 257, 25) << false;
        QTest::newRow("Edit1") << "Edit1"
                               << "Panel1" << QRect(3, 14, 345, 21) << false;
        QTest::newRow("CheckBox1") << "CheckBox1"
                                   << "Panel1" << QRect(424, 8, 97, 17) << false;
    }
    void controlsStandWhereTheDefinitionPutsThem() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(bool, hidden);
        ui::TfrmQuelmora& window = openWindow().window;
        const auto* control = window.findChild<QWidget*>(name);
        // Stops here when no control has that name, before the pointer is used.
        QVERIFY(control);
        // A control on a page that is not in front is never visible. Without this switch the
        // hidden controls would pass for the wrong reason and the others on the details page would
        // fail.
        window.PageControl1->setCurrentWidget(parent == "TabSheet1" ? window.TabSheet1 : window.TabSheet2);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isVisible(), !hidden);
        // A hidden control must be out of reach as well as out of sight: no focus, and a click at
        // its centre lands on something else.
        if (hidden) {
            QCOMPARE(control->focusPolicy(), Qt::NoFocus);
            // childAt() takes the parent's coordinates, which are those of the geometry, so the
            // centre needs no mapping.
            QVERIFY(control->parentWidget()->childAt(geometry.center()) != control);
        }
    }

    void captionsAndLabels() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        QCOMPARE(window.PageControl1->tabText(0), QStringLiteral("DETALHES"));
        QCOMPARE(window.PageControl1->tabText(1), QStringLiteral("LISTAGEM"));
        // The two spaces before the last word belong to the expected caption.
        QCOMPARE(window.Label1->text(), QStringLiteral("DIGITE A DESCRIÇÃO DO  PRODUTO:"));
        QCOMPARE(window.Label1->pos(), QPoint(3, 0));
        QCOMPARE(window.Label2->text(), QStringLiteral("CÓDIGO"));
        QCOMPARE(window.Label3->text(), QStringLiteral("DESCRIÇÃO"));
        // The captions end where the definition ends them, before the code and the description.
        QCOMPARE(window.Label2->geometry().right(), 71);
        QCOMPARE(window.Label2->y(), 31);
        QCOMPARE(window.Label3->geometry().right(), 71);
        QCOMPARE(window.Label3->y(), 45);
        for (const QLabel* label : {window.Label1, window.Label2, window.Label3}) {
            QVERIFY(label->font().bold());
            // With the right edge held in place, a wider font pushes the left edge outwards; this
            // catches a caption that runs off the page, and the next check one that is cut short.
            QVERIFY(label->x() >= 0);
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        }
        QCOMPARE(window.CheckBox1->text(), QStringLiteral("SEM IMAGEM"));
        QCOMPARE(window.btnBuscarImagem->text(), QStringLiteral("Buscar Imagem"));
        QCOMPARE(window.Button1->text(), QStringLiteral("Gerar String da Imagem em Base 64"));
        QCOMPARE(window.Button2->text(), QStringLiteral("Gerar Imagem da String"));
        QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(window.font().pointSize(), 8);
        // img1 holds a JPEG from the start although it is never shown, while the two pictures the
        // user sees stay empty until a product's picture is loaded into them.
        QVERIFY(window.img1->picture().kind() == images::PictureKind::Jpeg);
        QVERIFY(!window.img1->picture().isEmpty());
        QVERIFY(window.img2->picture().isEmpty());
        QVERIFY(window.Image1->picture().isEmpty());
    }

    void tabOrderSkipsHiddenControls() {
        ui::TfrmQuelmora& window = openWindow().window;
        window.Edit1->setFocus();
        // Focus arrives only once the window system has activated the window, hence the wait, and
        // hence a window that is really shown.
        QTRY_COMPARE(QApplication::focusWidget(), window.Edit1);
        // Each key goes to whichever widget has the focus at that moment, so the presses follow
        // the tab chain as a user would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.CheckBox1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.DBGrid1);

        window.PageControl1->setCurrentWidget(window.TabSheet1);
        window.PageControl1->setFocus();
        // The details page is walked for six steps without naming the stops, so the test holds for
        // any order that leaves the four hidden controls out.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (const QWidget* hidden : std::initializer_list<const QWidget*>{
                     window.img1, window.imgToStr64, window.Button1, window.Button2})
                QVERIFY(QApplication::focusWidget() != hidden);
        }
    }

    void typingSearchesOncePerKeyInCapitals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("codes");
        // Each row gives the text typed, the capitals the box must show and the codes that must be
        // left in the list after the last key.
        QTest::newRow("description") << "sab"
                                     << "SAB" << QList<int>{fixture::soapJpeg};
        // The search looks in the reference too, not just in the description.
        QTest::newRow("reference") << "bat-v"
                                   << "BAT-V" << QList<int>{fixture::lipstickBmp};
        QTest::newRow("accented letters")
            << QStringLiteral("ção") << QStringLiteral("ÇÃO") << QList<int>{fixture::conditionerNoPicture};
        // Wildcards are passed on, not escaped: the underscore stands for any one character and,
        // in the next row, the percent sign for any run of them, so "con%300" finds text with CON
        // and, further on, 300.
        QTest::newRow("underscore is a wildcard") << "s_b-"
                                                  << "S_B-" << QList<int>{fixture::soapJpeg};
        QTest::newRow("percent sign is a wildcard") << "con%300"
                                                    << "CON%300" << QList<int>{fixture::conditionerNoPicture};
        // The quote has to reach the server as part of the searched text; ending the string there
        // would give an error and a closed list.
        QTest::newRow("quote inside the pattern") << "d'a"
                                                  << "D'A" << QList<int>{fixture::mascaraNotAPicture};
        QTest::newRow("nothing matches") << "xyz"
                                         << "XYZ" << QList<int>{};
    }
    void typingSearchesOncePerKeyInCapitals() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QList<int>, codes);
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        // Drops the search made by opening the window, leaving one per key: "bat-v" must give
        // exactly 5.
        m_log.clear();
        test::typeText(window.Edit1, typed);
        QCOMPARE(window.Edit1->text(), shown);
        QCOMPARE(m_log.searches(), static_cast<int>(typed.size()));
        QCOMPARE(test::codesListed(window), codes);
        // The list stays open even when nothing matches; a closed list would mean that the search
        // failed.
        QVERIFY(window.qryLista.isOpen());
        // The first match becomes the current product. With no match the label must be blank, and
        // front() must not be called on an empty list.
        const QString code = codes.isEmpty() ? QString() : QString::number(codes.front());
        QCOMPARE(window.DBText1->text(), code);
        QVERIFY(dialogs().messages.empty());
    }

    void pastedTextTurnsCapitalKeepingTheCursor() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        m_log.clear();
        // Eight characters arrive as one change, so one search is expected. Turning them into
        // capitals changes the text again and must not count as a second search.
        window.Edit1->insert(QStringLiteral("água mic"));
        QCOMPARE(window.Edit1->text(), QStringLiteral("ÁGUA MIC"));
        QCOMPARE(m_log.searches(), 1);
        QCOMPARE(test::codesListed(window), QList<int>{fixture::micellarWater});

        // The cursor stands after "ÁGUA". Typing there rewrites the text in capitals, and the
        // cursor must end at 5, just after the new X, not at the end of the text, 9.
        window.Edit1->setCursorPosition(4);
        test::typeText(window.Edit1, QStringLiteral("x"));
        QCOMPARE(window.Edit1->text(), QStringLiteral("ÁGUAX MIC"));
        QCOMPARE(window.Edit1->cursorPosition(), 5);
        QCOMPARE(m_log.searches(), 2);
    }

    void withoutPictureFilter() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        m_log.clear();
        // Clicks near the left edge, where the box itself is drawn, since the middle of the
        // control may lie beyond the part that reacts.
        QTest::mouseClick(window.CheckBox1, Qt::LeftButton, {}, QPoint(4, window.CheckBox1->height() / 2));
        QVERIFY(window.CheckBox1->isChecked());
        QCOMPARE(m_log.searches(), 1);
        QCOMPARE(QString::fromStdString(m_log.lastSearch()),
                 QString::fromStdString(
                     catalog::productSearch("", catalog::PictureFilter::WithoutPicture).text()));
        // cologneNullFoto and nailPolishEmptyFoto are in the full list but not in this one: a
        // picture row whose content is null or empty still counts as a picture for the filter.
        QCOMPARE(test::codesListed(window), (QList<int>{fixture::micellarWater, fixture::conditionerNoPicture,
                                                        fixture::deodorantNoReference}));

        // The space bar must do the same as a click, with its own single search, and bring the
        // whole list back.
        window.CheckBox1->setFocus();
        QTest::keyClick(window.CheckBox1, Qt::Key_Space);
        QVERIFY(!window.CheckBox1->isChecked());
        QCOMPARE(m_log.searches(), 2);
        QCOMPARE(test::codesListed(window).size(), fixture::listedCount);
    }

    void moreThanHundredMatchesListTheFirstHundred() {
        // Taken before the products are added, so that the fixture is reloaded even when a check
        // below returns early.
        const auto reloadFixture = fixtureReloadedAtEnd();
        seed::addBulkProducts(m_admin, 5000, 150, "ZZ LOTE");
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        window.Edit1->setText(QStringLiteral("zz lote"));
        const QAbstractItemModel* model = window.DBGrid1->model();
        // The list is cut at 100 rows. Row 99 is the hundredth and must hold 0100, which shows
        // that the cut keeps the start of the ordered matches and not just any hundred.
        QCOMPARE(model->rowCount(), 100);
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("ZZ LOTE 0001"));
        QCOMPARE(model->index(99, 3).data().toString(), QStringLiteral("ZZ LOTE 0100"));
    }

    void productsLeftOutByTheirFlagsNeverAppear() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        // Both ends of the range are excluded products, so the loop includes the last one.
        for (int code = fixture::firstExcluded; code <= fixture::lastExcluded; ++code)
            QVERIFY(!test::codesListed(window).contains(code));
        test::typeText(window.Edit1, QStringLiteral("creme"));
        // An open list without rows tells a search that ran and matched nothing from one that
        // failed.
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(test::codesListed(window), QList<int>{});
    }

    void sqlTypedIntoTheBoxIsSearchedForLiterally_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("always true") << "' OR 1=1 --";
        QTest::newRow("second statement") << "'; DROP TABLE cadprod; --";
        // The C++ literal types a single backslash before the quote. MySQL normally reads a
        // backslash as an escape, so doubling the quote alone would not keep this text inside the
        // string.
        QTest::newRow("backslash before the quote") << "\\'; DELETE FROM cadprod; --";
    }
    void sqlTypedIntoTheBoxIsSearchedForLiterally() {
        QFETCH(QString, typed);
        // Counted on the test's own connection before and after, so a statement that slipped
        // through would show in the table and not just in the window.
        const int productsBefore = productRows();
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        // A search runs after each key, so every beginning of the text is sent to the server as
        // well as the whole.
        QTest::keyClicks(window.Edit1, typed);
        QCOMPARE(window.Edit1->text(), typed.toUpper());
        QVERIFY(window.qryLista.isOpen());
        QCOMPARE(test::codesListed(window), QList<int>{});
        QCOMPARE(productRows(), productsBefore);
        QVERIFY(dialogs().messages.empty());
    }

    void unreachableServerGivesAnEmptyListAndNoMessage() {
        QTemporaryDir programFolder;
        QFile serverFile(programFolder.filePath(QStringLiteral("sys.txt")));
        QVERIFY(serverFile.open(QIODevice::WriteOnly));
        serverFile.write("127.0.0.1\r\n");
        // Closing flushes the address to disk before the window reads the file.
        serverFile.close();
        catalog::ConnectionSettings nowhere;
        // The test counts on no server answering on this port, so that the connection fails.
        nowhere.port = 1;
        test::WindowOptions options = test::WindowOptions::notShown();
        options.connection = nowhere;
        // The first place is the temporary folder with the file just written; the second does not
        // exist, so no file of the machine's own is picked up.
        options.serverFilePlaces =
            config::ServerFilePlaces{programFolder.path().toStdString(), "/nonexistent/sys.txt"};
        ui::TfrmQuelmora& window = openWindow(options).window;
        QCOMPARE(window.UniConnection1.server(), std::string("127.0.0.1"));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        // The list is closed, not merely empty, yet the grid keeps its four columns.
        QVERIFY(!window.qryLista.isOpen());
        QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
        QCOMPARE(window.DBGrid1->model()->columnCount(), 4);
        QVERIFY(window.DBText1->text().isEmpty());
        // Typing tries the server again, and that failure must be as silent as the first.
        test::typeText(window.Edit1, QStringLiteral("a"));
        QVERIFY(!window.qryLista.isOpen());
        QVERIFY(dialogs().messages.empty());
    }

    void gridColumns() {
        ui::TfrmQuelmora& window = openWindow(test::WindowOptions::notShown()).window;
        const QAbstractItemModel* model = window.DBGrid1->model();
        const QStringList titles{QStringLiteral("CÓDIGO"), QStringLiteral("REFERENCIA"),
                                 QStringLiteral("BARRAS"), QStringLiteral("DESCRIÇÃO")};
        for (int column = 0; column < titles.size(); ++column)
            QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
        const QFontMetrics metrics = window.DBGrid1->fontMetrics();
        // The code column fits ten digits or its title, whichever is wider, plus 4 pixels. With
        // digits 6 wide and a title of 40, that is max(64, 44) = 64. The other columns have set
        // widths.
        const int codeWidth =
            std::max(10 * metrics.horizontalAdvance(u'0') + 4,
                     window.DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(titles[0]) + 4);
        QCOMPARE(window.DBGrid1->columnWidth(0), codeWidth);
        QCOMPARE(window.DBGrid1->columnWidth(1), 89);
        QCOMPARE(window.DBGrid1->columnWidth(2), 101);
        QCOMPARE(window.DBGrid1->columnWidth(3), 379);
        QVERIFY(!window.DBGrid1->horizontalHeader()->font().bold());
        QVERIFY(!window.DBGrid1->isSortingEnabled());
        QVERIFY(window.DBGrid1->horizontalHeader()->sectionsMovable());
        QVERIFY(!window.DBGrid1->showGrid());
        // The row header marks the current row with an arrow and leaves the others blank.
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
        QVERIFY(model->headerData(1, Qt::Vertical).toString().isEmpty());
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    }

    void keysMoveTheListsCurrentRow() {
        ui::TfrmQuelmora& window = openWindow().window;
        QList<catalog::DataChange> changes;
        // Records each change the list announces, to be counted after the moves.
        window.dscLista.setDataChangeHandler([&](catalog::DataChange change) { changes << change; });
        ui::DataGrid* grid = window.DBGrid1;
        grid->setFocus();
        const int last = fixture::listedCount - 1;
        // Left and Right move by rows, not by cells, and stop at the ends: from row 0 the keys
        // lead to 1, 2, 1, last, last, 0, 0.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int row;
        } steps[] = {{Qt::Key_Right, {}, 1},  {Qt::Key_Down, {}, 2},     {Qt::Key_Left, {}, 1},
                     {Qt::Key_End, {}, last}, {Qt::Key_Right, {}, last}, {Qt::Key_Home, {}, 0},
                     {Qt::Key_Left, {}, 0}};
        for (const auto& step : steps) {
            QTest::keyClick(grid, step.key, step.modifiers);
            QCOMPARE(window.qryLista.currentRow(), step.row);
            QCOMPARE(grid->currentIndex().row(), step.row);
            QCOMPARE(window.DBText1->text(), grid->model()->index(step.row, 0).data().toString());
            QCOMPARE(grid->model()->headerData(step.row, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
        }
        // Seven keys give five moves: Right on the last row and Left on the first change nothing
        // and must announce nothing.
        QCOMPARE(changes, (QList<catalog::DataChange>(5, catalog::DataChange::Moved)));

        // Tab walks the cells instead. From the first cell it passes columns 1 to 3, then goes on
        // to the first cell of the next row and takes the list's current row along; Shift+Tab goes
        // back the same way.
        for (int column = 1; column < 4; ++column) {
            QTest::keyClick(grid, Qt::Key_Tab);
            QCOMPARE(grid->currentIndex(), grid->model()->index(0, column));
        }
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));
        QCOMPARE(window.qryLista.currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 3));
        QCOMPARE(window.qryLista.currentRow(), 0);
        // Tab stays inside the grid and does not hand the focus to the next control.
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    void clickAndWheelMoveTheListsCurrentRow() {
        ui::TfrmQuelmora& window = openWindow().window;
        ui::DataGrid* grid = window.DBGrid1;
        // visualRect() is given in the viewport's coordinates, so the click goes to the viewport
        // and not to the grid around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(3, 3)).center());
        QCOMPARE(window.qryLista.currentRow(), 3);
        QCOMPARE(window.DBText2->text(), grid->model()->index(3, 3).data().toString());

        const QPoint inside = grid->viewport()->rect().center();
        // An angle of 120 is one notch of a common wheel, and downwards is negative. One notch
        // must move the current row from 3 to 4, not just scroll the view.
        QWheelEvent down(inside, grid->viewport()->mapToGlobal(inside), {}, {0, -120}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &down);
        QCOMPARE(window.qryLista.currentRow(), 4);
    }

    // A row chosen while the window is busy with another command is not taken: the grid goes back to the
    // product that the window shows, so that what is highlighted is what a double-click opens.
    void aRowChosenWhileTheWindowIsBusyIsNotShownAsCurrent() {
        test::FixtureWindow& fixtureWindow = openWindow();
        ui::TfrmQuelmora& window = fixtureWindow.window;
        ui::DataGrid* grid = window.DBGrid1;
        // Runs in the middle of the attach command below, which is when the window counts as busy.
        dialogs().whileChoosing = [grid] { grid->setCurrentIndex(grid->model()->index(3, 3)); };
        fixtureWindow.attach(QString());
        QCOMPARE(window.qryLista.currentRow(), 0);
        // The grid may be put back only after the command has returned, so this waits, whereas the
        // list's own row must not have moved at all.
        QTRY_COMPARE(grid->currentIndex().row(), 0);
        // Qt keeps the selection apart from the current cell, so the highlight is checked on its
        // own: row 0 has it and row 3 has lost it.
        QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
        QVERIFY(!grid->selectionModel()->isRowSelected(3, {}));
        QCOMPARE(window.DBText1->text(), QString::number(fixture::micellarWater));
    }

    void theListOffersNoDeletingOrEditing() {
        ui::TfrmQuelmora& window = openWindow().window;
        const int productsBefore = productRows();
        ui::DataGrid* grid = window.DBGrid1;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClicks(grid, "x");
        // End followed by Down tries to step past the last row; the unchanged row count shows that
        // no blank row is added there.
        QTest::keyClick(grid, Qt::Key_End);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->model()->rowCount(), fixture::listedCount);
        QCOMPARE(productRows(), productsBefore);
        QVERIFY(dialogs().messages.empty());
    }

    void dataChangeErrorIsSilentInTheSearchAndReportedAfterAMove() {
        ui::TfrmQuelmora& window = openWindow().window;
        // Makes every change of the list's data fail, so that the two ways of reaching the handler
        // can be compared.
        window.dscLista.setDataChangeHandler(
            [](catalog::DataChange) { throw std::runtime_error("Bitmap image is not valid"); });
        test::typeText(window.Edit1, QStringLiteral("a"));
        // A search swallows the handler's error and still leaves its results open and listed.
        QVERIFY(window.qryLista.isOpen());
        QVERIFY(window.DBGrid1->model()->rowCount() > 1);
        QVERIFY(dialogs().messages.empty());

        window.DBGrid1->setFocus();
        QTest::keyClick(window.DBGrid1, Qt::Key_Down);
        QCOMPARE(window.qryLista.currentRow(), 1);
        // The same error after a key move is reported, once, and the move itself stands. The box
        // shows the exception's text with a full stop added.
        QCOMPARE(dialogs().messages.size(), 1u);
        QCOMPARE(dialogs().messages[0].text, QStringLiteral("Bitmap image is not valid."));
        QCOMPARE(dialogs().messages[0].caption, QStringLiteral("Quelmora"));
    }
};

// The class is declared in a .cpp, so the meta-object code generated for its Q_OBJECT has to be
// included at the end of this same source.
QUELMORA_WINDOW_TEST_MAIN(TfrmQuelmoraTest)

#include "TfrmQuelmoraTest.moc"
