/*
 * Edits a cell through a combo box of two entries that stands for one bool in the model: true is
 * Replace, false is Skip.
 */
#include "ui/ImportActionDelegate.h"

#include "import/Plan.h"
#include "import/ReportText.h"

#include <QComboBox>

namespace quelmora::ui {
namespace {

QString text(import::Action action) {
    const std::string_view words = import::reportText(action);
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

// The position of Replace in the list createEditor fills. Skip has to come right after it, because
// setEditorData selects replaceChoice + 1 for false.
constexpr int replaceChoice = 0;

} // namespace

QWidget* ImportActionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex&) const {
    auto* choice = new QComboBox(parent);
    choice->addItem(text(import::Action::Replace));
    choice->addItem(text(import::Action::Skip));
    return choice;
}

void ImportActionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The cast relies on createEditor having made the editor, which is a QComboBox in each case.
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toBool() ? replaceChoice
                                                                                       : replaceChoice + 1);
}

void ImportActionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex() == replaceChoice, Qt::EditRole);
}

} // namespace quelmora::ui
