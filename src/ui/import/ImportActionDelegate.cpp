/*
 * Edits a yes-or-no cell as a two-entry list: createEditor() fills the list, setEditorData() picks
 * the entry for the model's value, and setModelData() turns the picked entry back into true or
 * false.
 */
#include "ui/import/ImportActionDelegate.h"

#include "import/Plan.h"
#include "import/ReportText.h"
#include "ui/import/ImportText.h"

#include <QComboBox>

namespace quelmora::ui {
namespace {

// Index of the replace entry, which createEditor() adds first: true selects 0, false selects 1,
// and only 0 is stored as true, so the order of the entries must match.
constexpr int replaceChoice = 0;

} // namespace

QWidget* ImportActionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex&) const {
    auto* choice = new QComboBox(parent);
    choice->addItem(importText(import::reportText(import::Action::Replace)));
    choice->addItem(importText(import::reportText(import::Action::Skip)));
    return choice;
}

void ImportActionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toBool() ? replaceChoice
                                                                                       : replaceChoice + 1);
}

void ImportActionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex() == replaceChoice, Qt::EditRole);
}

} // namespace quelmora::ui
