#include "FixtureWindow.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>
#include <memory>

using namespace quelmora;

namespace {

// Collects the regions a widget is asked to paint.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The band a row takes across `area`, a viewport of the grid or of its indicator column.
QRect rowBand(const ui::DataGrid& grid, const QWidget* area, int row) {
    return {0, grid.rowViewportPosition(row), area->width(), grid.rowHeight(row)};
}

} // namespace

// What the product grid repaints when its current row moves.
class DataGridPaintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<seed::SeedConnection> m_admin;

private slots:
    void initTestCase() {
        m_admin = std::make_unique<seed::SeedConnection>();
        seed::loadFixture(*m_admin);
    }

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
        const QRect onWindow(grid.mapTo(&fixture.window, QPoint()), grid.size());
        const QImage shown = fixture.window.screen()->grabWindow(fixture.window.winId()).toImage();
        QCOMPARE(shown.copy(onWindow).convertToFormat(QImage::Format_RGB32),
                 grid.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(DataGridPaintTest)
#include "DataGridPaintTest.moc"
