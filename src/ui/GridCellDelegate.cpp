/*
 * Paints a cell in three steps: the selection colour, the choice of pen, then a text layout taken
 * from a cache. paint() gets the layout from laidOut(), which makes it on first use for the
 * current font.
 */
#include "ui/GridCellDelegate.h"

#include <QPainter>
#include <memory>

namespace quelmora::ui {
namespace {

constexpr int textMargin = 2;
// About ten screens of four columns: the rows of the last few searches.
constexpr qsizetype laidOutTexts = 1024;

// The text as a single-line drawText shows it: line breaks, carriage returns and tabs become spaces, and
// only the first of several length variants is kept.
QString singleLine(QString text) {
    const qsizetype variants = text.indexOf(QChar(0x9c));
    if (variants >= 0)
        text.truncate(variants);
    for (QChar& character : text)
        if (character == u'\n' || character == u'\r' || character == u'\t')
            character = u' ';
    return text;
}

} // namespace

GridCellDelegate::GridCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_laidOut(laidOutTexts) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    const QString text = index.data().toString();
    // Tested after the fill, so that an empty cell in a selected row is still coloured.
    if (text.isEmpty())
        return;
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QStaticText& line = laidOut(text, painter->font());
    const QRectF area = option.rect.adjusted(textMargin, 0, -textMargin, 0);
    // Centres the line vertically: a text 14 high in a cell 20 high starts 3 below the top.
    const QRectF bounds(QPointF(area.left(), area.top() + (area.height() - line.size().height()) / 2),
                        line.size());
    // Saving the painter and clipping cost time on each cell, so they are left to texts that stick
    // out.
    const bool clipped = !area.contains(bounds);
    if (clipped) {
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
    }
    painter->drawStaticText(bounds.topLeft(), line);
    if (clipped)
        painter->restore();
}

const QStaticText& GridCellDelegate::laidOut(const QString& text, const QFont& font) const {
    // The cache is keyed by text alone, so layouts made for another font must go.
    if (font != m_laidOutFont) {
        m_laidOut.clear();
        m_laidOutFont = font;
    }
    if (const QStaticText* known = m_laidOut.object(text))
        return *known;
    auto line = std::make_unique<QStaticText>(singleLine(text));
    line->setTextFormat(Qt::PlainText);
    line->prepare({}, font);
    const QStaticText& added = *line;
    // The cache takes ownership and may delete older entries. The new one costs 1 of 1024, so it
    // survives its own insertion, but the returned reference holds only until a later insertion or
    // clear.
    m_laidOut.insert(text, line.release());
    return added;
}

} // namespace quelmora::ui
