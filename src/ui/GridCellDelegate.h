#pragma once

#include <QStyledItemDelegate>

namespace quelmora::ui {

// Draws a grid cell as one line of text, clipped at the cell's edges, on the selection colour when its row is
// selected. Lighter than the styled delegate, which lays every cell out for wrapping and eliding: a search
// repaints the whole list on every key.
class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace quelmora::ui
