#include "FixtureWindow.h"
#include "PaintRecorder.h"
#include "WindowTestMain.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace quelmora;
using test::PaintRecorder;

namespace {

// The band a row takes across `area`, a viewport of the grid or of its indicator column.
QRect rowBand(const ui::DataGrid& grid, const QWidget* area, int row) {
    return {0, grid.rowViewportPosition(row), area->width(), grid.rowHeight(row)};
}

} // namespace

// The grid on the window shows the same as the grid drawn anew.
void compareWithRedrawnGrid(QWidget& window, ui::DataGrid& grid) {
    const QRect onWindow(grid.mapTo(&window, QPoint()), grid.size());
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    QCOMPARE(shown.copy(onWindow).convertToFormat(QImage::Format_RGB32),
             grid.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// What the product grid repaints when its current row moves or a search reads its rows anew.
class DataGridPaintTest : public QObject, public test::WindowTestCase {
    Q_OBJECT

private slots:
    // The products the searches below add leave with the test program, whatever its outcome.
    void cleanupTestCase() { seed::loadFixture(m_admin); }

    // A move of one row repaints the row left and the row entered, in the cells and in the indicator column,
    // and nothing else of the grid.
    void aMoveRepaintsOnlyTheTwoRowsInvolved() {
        test::FixtureWindow fixture;
        ui::DataGrid& grid = *fixture.window.DBGrid1;
        QVERIFY(grid.model()->rowCount() >= 3);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCoreApplication::processEvents();
        const int from = grid.currentIndex().row();
        QCOMPARE(from, 1);

        PaintRecorder cells(grid.viewport());
        PaintRecorder indicator(grid.verticalHeader()->viewport());
        QTest::keyClick(&grid, Qt::Key_Down);
        QCoreApplication::processEvents();
        QCOMPARE(grid.currentIndex().row(), from + 1);

        for (const auto& [recorder, area] :
             {std::pair{&cells, grid.viewport()}, std::pair{&indicator, grid.verticalHeader()->viewport()}}) {
            const QRegion involved = QRegion(rowBand(grid, area, from)) + rowBand(grid, area, from + 1);
            QVERIFY2(!recorder->painted.isEmpty(), "the rows involved were not repainted");
            QVERIFY2((recorder->painted - involved).isEmpty(),
                     qPrintable(QStringLiteral("repainted beyond the two rows: %1 of %2")
                                    .arg(QDebug::toString(recorder->painted.boundingRect()),
                                         QDebug::toString(area->rect()))));
        }
        // What the window shows after repainting only those rows is the grid as drawn anew.
        compareWithRedrawnGrid(fixture.window, grid);
    }

    // Products for the searches below, listed in this order: "FAIXA%A" lists the first three, "FAIXA%B" the
    // first two and the fourth.
    void searchRepaintsOnlyTheRowsThatChanged_data() {
        m_admin.execute("DELETE FROM beleza.cadprod WHERE codprod BETWEEN 901 AND 904");
        m_admin.execute("INSERT INTO beleza.cadprod (codprod, descricao, Referencia, ean13) VALUES "
                        "(901, 'FAIXA 1 COMUM A B', 'F1', NULL), (902, 'FAIXA 2 COMUM A B', 'F2', NULL), "
                        "(903, 'FAIXA 3 SO A', 'F3', NULL), (904, 'FAIXA 4 SO B', 'F4', NULL)");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstChangedRow"); // -1: the list looks as before
        QTest::newRow("the same rows") << "FAIXA"
                                       << "FAIXA " << 4 << -1;
        QTest::newRow("one other row of as many") << "FAIXA%A"
                                                  << "FAIXA%B" << 3 << 2;
    }

    // A search whose rows are as many as before repaints only the rows whose texts changed: not the other
    // rows, the titles, the indicator column or the scroll bars; nor the empty preview beside the list.
    void searchRepaintsOnlyTheRowsThatChanged() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, rows);
        QFETCH(int, firstChangedRow);
        test::FixtureWindow fixture;
        ui::DataGrid& grid = *fixture.window.DBGrid1;
        fixture.window.Edit1->setText(before);
        QCoreApplication::processEvents();
        QCOMPARE(grid.model()->rowCount(), rows);

        PaintRecorder cells(grid.viewport());
        PaintRecorder indicator(grid.verticalHeader()->viewport());
        PaintRecorder titles(grid.horizontalHeader()->viewport());
        PaintRecorder scrollBar(grid.verticalScrollBar());
        PaintRecorder preview(fixture.window.Image1);
        fixture.window.Edit1->setText(after);
        QCoreApplication::processEvents();
        QCOMPARE(grid.model()->rowCount(), rows);
        QCOMPARE(grid.currentIndex().row(), 0);

        // The view repaints changed cells with a pixel more around them, for the lines between cells.
        QRegion changed;
        for (int row = std::max(firstChangedRow, 0); firstChangedRow >= 0 && row < rows; ++row)
            changed += rowBand(grid, grid.viewport(), row).adjusted(0, -1, 0, 1);
        QVERIFY2((cells.painted - changed).isEmpty(),
                 qPrintable(QStringLiteral("repainted beyond the rows that changed: %1")
                                .arg(QDebug::toString(cells.painted.boundingRect()))));
        QCOMPARE(cells.painted.isEmpty(), firstChangedRow < 0);
        QVERIFY(indicator.painted.isEmpty());
        QVERIFY(titles.painted.isEmpty());
        QVERIFY(scrollBar.painted.isEmpty());
        QVERIFY(preview.painted.isEmpty());
        compareWithRedrawnGrid(fixture.window, grid);
    }
};

QTEST_MAIN(DataGridPaintTest)
#include "DataGridPaintTest.moc"
