#pragma once

#include <QStyledItemDelegate>

namespace quelmora::ui {

// The import preview's action of a product that has a picture, chosen for that row alone: "substituir" or
// "ignorar" in a list box; the model's edit value is whether to replace.
class ImportActionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace quelmora::ui
