/*
 * Opens a product from the listing's grid and checks what the window then shows: the page in
 * front, the statement held by the picture query, the picture in img2 and the code and description
 * texts. Two data sources are kept apart throughout: the texts come from the list's current row,
 * while the picture comes from a second query that runs when a product is opened. Data-driven
 * tests pick a gesture or a product, and open() turns the gesture into mouse or key events on the
 * grid's own widgets. Dialogs and statements are recorded, so a test can also check that nothing
 * was reported or sent.
 */
#include "FixtureWindow.h"
#include "WindowTestMain.h"
#include "catalog/Query.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/ImageControl.h"

#include <QAbstractButton>
#include <QtTest>
#include <memory>
#include <optional>

using namespace quelmora;
namespace fixture = seed::fixture;

namespace {

// Ways to ask for the details page. Several of them touch no product row, so the product opened
// has to come from the list's current row and not from the pointer's position.
enum class Gesture {
    DoubleClickRow,
    DoubleClickTitle,
    DoubleClickEmptyArea,
    DoubleClickIndicator,
    DoubleClickBelowIndicators,
    DoubleClickCorner,
    Enter,
    KeypadEnter
};

// Sends the gesture to the widget that would receive it; titles, indicators and cells each have
// their own viewport, and the points are in that viewport's coordinates. A QVERIFY that fails here
// records the failure and leaves only this function, so the caller still goes on to its own
// checks.
void open(test::FixtureWindow& fw, Gesture gesture) {
    ui::DataGrid* grid = fw.window.DBGrid1;
    switch (gesture) {
    case Gesture::DoubleClickRow:
        fw.doubleClickProduct(fixture::soapJpeg);
        return;
    case Gesture::DoubleClickTitle: {
        QHeaderView* titles = grid->horizontalHeader();
        // 20 pixels into the section keeps the point off its left edge, where a header takes a
        // press as the start of a column resize.
        const QPoint title(titles->sectionViewportPosition(3) + 20, titles->height() / 2);
        // The plain click goes first, as when a user double-clicks, so whatever a single click on
        // the titles does to the list has already happened when the double-click arrives.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, title);
        return;
    }
    case Gesture::DoubleClickEmptyArea: {
        const QPoint below(40, grid->viewport()->height() - 5);
        // Guards the case itself: if the rows ever filled the viewport, the point 5 pixels above
        // its bottom would hit a product and this would become a second row test.
        QVERIFY(!grid->indexAt(below).isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
        return;
    }
    case Gesture::DoubleClickIndicator:
    case Gesture::DoubleClickBelowIndicators: {
        QHeaderView* indicators = grid->verticalHeader();
        const int row = fw.rowOf(fixture::soapJpeg);
        // The two cases differ only in height: 5 pixels below the top of the soap's row, or 5
        // pixels above the bottom of the viewport, which must lie past the last row.
        const QPoint point(indicators->width() / 2, gesture == Gesture::DoubleClickIndicator
                                                        ? indicators->sectionViewportPosition(row) + 5
                                                        : indicators->viewport()->height() - 5);
        QVERIFY(gesture == Gesture::DoubleClickIndicator || indicators->logicalIndexAt(point) < 0);
        QTest::mouseClick(indicators->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(indicators->viewport(), Qt::LeftButton, {}, point);
        return;
    }
    case Gesture::DoubleClickCorner: {
        // The corner is found by type, as the first button under the grid; the check stops a null
        // pointer from reaching the double-click.
        auto* corner = grid->findChild<QAbstractButton*>();
        QVERIFY(corner != nullptr && corner->isVisible());
        QTest::mouseDClick(corner, Qt::LeftButton);
        return;
    }
    case Gesture::Enter:
    case Gesture::KeypadEnter:
        grid->setFocus();
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter with the keypad
        // modifier, so both are sent just as a keyboard would.
        QTest::keyClick(grid, gesture == Gesture::Enter ? Qt::Key_Return : Qt::Key_Enter,
                        gesture == Gesture::Enter ? Qt::NoModifier : Qt::KeypadModifier);
        return;
    }
}

} // namespace

// These tests move, search and open but store nothing, so the fixture's products need no reloading
// between them.
class DetailsPageTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // window never carries its page or picture into the next case.
    void cleanup() { m_fw.reset(); }

    void everyGestureOpensTheListsCurrentProduct_data() {
        QTest::addColumn<Gesture>("gesture");
        QTest::newRow("double-click on a row") << Gesture::DoubleClickRow;
        QTest::newRow("double-click on the titles") << Gesture::DoubleClickTitle;
        QTest::newRow("double-click below the rows") << Gesture::DoubleClickEmptyArea;
        QTest::newRow("double-click on the row's indicator") << Gesture::DoubleClickIndicator;
        QTest::newRow("double-click below the indicators") << Gesture::DoubleClickBelowIndicators;
        QTest::newRow("double-click on the corner") << Gesture::DoubleClickCorner;
        QTest::newRow("Enter") << Gesture::Enter;
        QTest::newRow("keypad Enter") << Gesture::KeypadEnter;
    }
    // The soap is made current before the gesture, and the list must still stand on it afterwards;
    // a gesture that moved the row would open another product.
    void everyGestureOpensTheListsCurrentProduct() {
        QFETCH(Gesture, gesture);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        window.qryLista.moveTo(fw.rowOf(fixture::soapJpeg));
        open(fw, gesture);
        QCOMPARE(window.qryLista.currentRow(), fw.rowOf(fixture::soapJpeg));
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        // The whole text is compared, line break included: for the soap, code 101, it ends in
        // "where codprod=101".
        QCOMPARE(QString::fromStdString(window.qryImagePro.statement()),
                 QStringLiteral("select * from fotoproduto\r\nwhere codprod=%1").arg(fixture::soapJpeg));
        QCOMPARE(window.qryImagePro.state(), catalog::QueryState::Browse);
        QCOMPARE(window.qryImagePro.recordCount(), 1);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        QVERIFY(window.img1->picture().isEmpty());
        QCOMPARE(window.DBText1->text(), QString::number(fixture::soapJpeg));
        QCOMPARE(window.DBText2->text(), QStringLiteral("SABONETE LÍQUIDO ERVA-DOCE 250ML"));
        QVERIFY(fw.dialogs.messages.empty());
    }

    // Each product is opened after the soap, so that an emptied picture can be told from one never shown.
    void theStoredPictureIsShown_data() {
        // The row count tells apart cases that look alike: no picture row gives 0, an empty or
        // NULL foto gives 1, and all three must leave img2 blank.
        QTest::addColumn<int>("codprod");
        QTest::addColumn<int>("rows");
        QTest::addColumn<std::optional<QColor>>("colour"); // nullopt: nothing shown
        QTest::newRow("no picture row") << fixture::conditionerNoPicture << 0 << std::optional<QColor>();
        QTest::newRow("two rows: the first")
            << fixture::shampooTwoPictures << 2 << std::optional<QColor>(fixture::shampooFirstColour);
        QTest::newRow("BMP") << fixture::lipstickBmp << 1 << std::optional<QColor>(fixture::lipstickColour);
        QTest::newRow("empty foto") << fixture::nailPolishEmptyFoto << 1 << std::optional<QColor>();
        QTest::newRow("NULL foto") << fixture::cologneNullFoto << 1 << std::optional<QColor>();
    }
    void theStoredPictureIsShown() {
        QFETCH(int, codprod);
        QFETCH(int, rows);
        QFETCH(std::optional<QColor>, colour);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));

        fw.doubleClickProduct(codprod);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QCOMPARE(window.qryImagePro.recordCount(), rows);
        QCOMPARE(window.DBText1->text(), QString::number(codprod));
        if (colour)
            QVERIFY(test::closeTo(test::shownColour(window.img2), *colour));
        else
            QVERIFY(test::showsNothing(window.img2));
        QVERIFY(fw.dialogs.messages.empty());
    }

    void aStoredTextThatIsNoPictureIsReportedAndThePageStays() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        // The click that makes the row current runs the listing preview, which reports the same error.
        fw.doubleClickProduct(fixture::mascaraNotAPicture);
        QCOMPARE(fw.messageTexts(), QStringList(2, QStringLiteral("Bitmap image is not valid.")));
        QCOMPARE(fw.dialogs.messages[1].icon, app::MessageIcon::Error);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        // The statement has run by the time its text proves unreadable, so the query stays open
        // while the page and the soap's picture remain as they were.
        QVERIFY(window.qryImagePro.isOpen());
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
    }

    // The flag is also the expected result: the picture query must be open afterwards exactly when
    // a product was opened before.
    void onAnEmptyListNothingOpensAndNothingIsShown_data() {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("no product opened yet") << false;
        QTest::newRow("a product opened before") << true;
    }
    // A list with no product (a search that matched nothing) has nothing to open: no statement goes to the
    // server, no box is shown, the page in front stays, and the details page keeps what it had.
    void onAnEmptyListNothingOpensAndNothingIsShown() {
        QFETCH(bool, openedBefore);
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        if (openedBefore)
            fw.doubleClickProduct(fixture::soapJpeg);
        const std::string imageStatement = window.qryImagePro.statement();
        window.Edit1->setText(QStringLiteral("XYZ"));
        QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
        // Opening the soap left the details page in front, so the listing is brought back;
        // otherwise the later page check could not tell whether the double-click had switched it.
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        // Cleared after the setup, since opening the soap sends the very statement that is counted
        // as 0 below.
        m_log.clear();
        ui::DataGrid* grid = window.DBGrid1;
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
        QVERIFY(fw.dialogs.messages.empty());
        QCOMPARE(m_log.statementsStartingWith("select * from fotoproduto"), 0);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QCOMPARE(window.qryImagePro.isOpen(), openedBefore);
        QCOMPARE(window.qryImagePro.statement(), imageStatement);
        if (openedBefore)
            QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        else
            QVERIFY(test::showsNothing(window.img2));
    }

    // The code and the description follow the list whatever page is in front; the picture stays the one
    // that was opened.
    void theTextsFollowTheListAndThePictureStays() {
        test::FixtureWindow& fw = openWindow();
        ui::TfrmQuelmora& window = fw.window;
        fw.doubleClickProduct(fixture::soapJpeg);
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);

        // Moves the list without any opening gesture, so only the texts may change.
        window.qryLista.moveTo(fw.rowOf(fixture::lipstickBmp));
        QCOMPARE(window.DBText1->text(), QString::number(fixture::lipstickBmp));
        QCOMPARE(window.DBText2->text(), QStringLiteral("BATOM MATTE VERMELHO PAIXÃO"));

        window.Edit1->setText(QStringLiteral("CON"));
        QCOMPARE(window.DBText1->text(), QString::number(fixture::conditionerNoPicture));
        window.Edit1->setText(QStringLiteral("XYZ"));
        QVERIFY(window.DBText1->text().isEmpty());
        QVERIFY(window.DBText2->text().isEmpty());
        window.Edit1->setText(QStringLiteral("SHA"));
        window.qryLista.refresh();
        QCOMPARE(window.DBText1->text(), QString::number(fixture::shampooTwoPictures));

        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet1);
        QVERIFY(test::closeTo(test::shownColour(window.img2), fixture::soapColour));
        // Still the soap's code after a move, three searches and a refresh: none of them pointed
        // the picture query at another product.
        QCOMPARE(QString::fromStdString(window.qryImagePro.statement()),
                 QStringLiteral("select * from fotoproduto\r\nwhere codprod=%1").arg(fixture::soapJpeg));
        QVERIFY(fw.dialogs.messages.empty());
    }
};

// The .moc include has to follow the class, because the code it brings in for Q_OBJECT needs the
// full definition, which exists only in this source.
QUELMORA_WINDOW_TEST_MAIN(DetailsPageTest)
#include "DetailsPageTest.moc"
