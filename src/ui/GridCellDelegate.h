#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

namespace quelmora::ui {

// Draws a grid cell as one line of text, clipped at the cell's edges, on the selection colour when its row is
// selected. Lighter than the styled delegate, which lays every cell out for wrapping and eliding: a search
// repaints the whole list on every key. The texts are laid out once and kept, most recently drawn first, so
// that repainting rows already seen (the next search's rows are mostly the last one's) draws the glyphs only.
class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // `text` laid out in `font` as one line, the way QPainter::drawText shows it in a single line.
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QCache<QString, QStaticText> m_laidOut;
    mutable QFont m_laidOutFont;
};

} // namespace quelmora::ui
