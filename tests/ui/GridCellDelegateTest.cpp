#include "ui/GridCellDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

using namespace quelmora;

namespace {

const QSize canvas{360, 60};
const QPoint cellCorner{20, 10};
constexpr int cellWidth = 260;

// The grid's rows are three pixels taller than a line of text.
int rowHeight() {
    return QFontMetrics(QApplication::font()).height() + 3;
}

// What a grid cell is to show: the cell's background, and on the selection colour when selected, its text
// drawn by QPainter::drawText as one line, left-aligned and vertically centred two pixels inside the cell's
// edges, clipped there.
QImage expectedCell(const QString& text, const QFont& font, const QStyleOptionViewItem& option) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        painter.fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    painter.setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);
    return image;
}

QImage delegateCell(const ui::GridCellDelegate& delegate, const QModelIndex& index, const QFont& font,
                    const QStyleOptionViewItem& option) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

// The grid's cells, drawn from the texts it keeps laid out, look exactly as drawn afresh by drawText.
class GridCellDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void cellsLookAsDrawnAfresh_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("active");
        const QString description = QStringLiteral("SHAMPOO ANTICASPA 200ML");
        QTest::newRow("fits") << description << cellWidth << false << true;
        QTest::newRow("fits, selected") << description << cellWidth << true << true;
        QTest::newRow("fits, selected, inactive") << description << cellWidth << true << false;
        QTest::newRow("clipped at the right edge") << description << 60 << false << true;
        QTest::newRow("clipped, selected") << description << 60 << true << true;
        QTest::newRow("narrower than the margins") << description << 3 << true << true;
        QTest::newRow("accents and a long code")
            << QStringLiteral("ÁGUA MICELAR ÇÃO 7891234567895") << cellWidth << false << true;
        QTest::newRow("line breaks, returns and tabs")
            << QStringLiteral("DUAS\nLINHAS\r\tE TAB") << cellWidth << false << true;
        QTest::newRow("empty, selected") << QString() << cellWidth << true << true;
    }

    void cellsLookAsDrawnAfresh() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, selected);
        QFETCH(bool, active);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text);
        ui::GridCellDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(cellCorner, QSize(width, rowHeight()));
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled;
        option.state.setFlag(QStyle::State_Selected, selected);
        option.state.setFlag(QStyle::State_Active, active);
        QFont bold = QApplication::font();
        bold.setBold(true);

        // The second drawing of each font comes from the kept layout; the bold one after the plain one must
        // not reuse the plain layout.
        for (const QFont& font : {QApplication::font(), QApplication::font(), bold, bold}) {
            const QImage expected = expectedCell(text, font, option);
            QCOMPARE(delegateCell(delegate, model.index(0, 0), font, option), expected);
        }
    }
};

QTEST_MAIN(GridCellDelegateTest)
#include "GridCellDelegateTest.moc"
