#include "ui/DataGrid.h"

#include "ui/DataSourceModel.h"
#include "ui/GridCellDelegate.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QWheelEvent>
#include <algorithm>

namespace quelmora::ui {

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(true);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setItemDelegate(new GridCellDelegate(this));

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setHighlightSections(false);
    const int rowHeight = fontMetrics().height() + 3;
    indicator->setMinimumSectionSize(rowHeight);
    indicator->setDefaultSectionSize(rowHeight);
    indicator->setFixedWidth(rowHeight);

    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &DataGrid::moveByScrollBar);
    verticalScrollBar()->installEventFilter(this);
    // The titles, the indicator column (its rows and below them) and the corner between them are part of
    // the grid for a double-click too.
    m_edges = {titles->viewport(), indicator->viewport(), findChild<QAbstractButton*>()};
    for (QObject* edge : m_edges)
        edge->installEventFilter(this);
}

void DataGrid::setDataSourceModel(DataSourceModel* model) {
    m_model = model;
    setModel(model);
    connect(model, &DataSourceModel::currentRowChanged, this, &DataGrid::showCurrentRow);
    showCurrentRow(model->currentRow());
}

void DataGrid::showCurrentRow(int row) {
    if (row >= 0 && currentIndex().row() != row)
        setCurrentIndex(indexInRow(row));
}

QModelIndex DataGrid::indexInRow(int row) const {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return {};
    const int column =
        currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    return model()->index(std::clamp(row, 0, rows - 1), column);
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    const QHeaderView* titles = horizontalHeader();
    const int visualColumn = titles->visualIndex(current.column());
    const int lastRow = model()->rowCount() - 1;
    switch (cursorAction) {
    case MoveLeft:
        return indexInRow(current.row() - 1);
    case MoveRight:
        return indexInRow(current.row() + 1);
    case MoveHome:
        return indexInRow(0);
    case MoveEnd:
        return indexInRow(lastRow);
    case MoveNext:
        if (visualColumn + 1 < titles->count())
            return current.siblingAtColumn(titles->logicalIndex(visualColumn + 1));
        return current.row() < lastRow ? model()->index(current.row() + 1, titles->logicalIndex(0)) : current;
    case MovePrevious:
        if (visualColumn > 0)
            return current.siblingAtColumn(titles->logicalIndex(visualColumn - 1));
        return current.row() > 0
                   ? model()->index(current.row() - 1, titles->logicalIndex(titles->count() - 1))
                   : current;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || current.row() == previous.row() || !m_model ||
        current.row() == m_model->currentRow())
        return;
    emit rowMoved(current.row());
    // A move the window did not take (it was busy with another command) is not shown either: once the click
    // or key is done, the grid goes back to the data's row.
    if (m_model->currentRow() != current.row())
        QMetaObject::invokeMethod(
            this, [this] { showCurrentRow(m_model->currentRow()); }, Qt::QueuedConnection);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}

// Enter and the keypad's Enter open the current row, as a double-click does.
void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit doubleClickedAnywhere();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::wheelEvent(QWheelEvent* event) {
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder %= QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0 && currentIndex().isValid())
        setCurrentIndex(indexInRow(currentIndex().row() - notches));
    event->accept();
}

// The current row is always in view: the scroll bar's arrows step one row, its page areas a page of rows and
// its ends go to the first and last row, and the view follows the current row. Dragging the thumb scrolls the
// view and picks the row at the same place in the list, which always lies inside the rows then in view.
void DataGrid::moveByScrollBar(int action) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    int row = current.row();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ++row;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        --row;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        row += bar->pageStep();
        break;
    case QAbstractSlider::SliderPageStepSub:
        row -= bar->pageStep();
        break;
    case QAbstractSlider::SliderToMinimum:
        row = 0;
        break;
    case QAbstractSlider::SliderToMaximum:
        row = model()->rowCount() - 1;
        break;
    case QAbstractSlider::SliderMove:
        if (bar->maximum() <= 0)
            return;
        bar->setValue(bar->sliderPosition());
        setCurrentIndex(indexInRow(bar->value() * (model()->rowCount() - 1) / bar->maximum()));
        return;
    default:
        return;
    }
    // The slider has already taken the action's position; the view scrolls only as far as the new current
    // row needs.
    bar->setSliderPosition(bar->value());
    setCurrentIndex(indexInRow(row));
}

// The wheel over the vertical scroll bar moves the current row as it does over the rows; a double-click on
// the grid's edges opens the current row as one on the rows does.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        std::find(m_edges.begin(), m_edges.end(), watched) != m_edges.end())
        emit doubleClickedAnywhere();
    return QTableView::eventFilter(watched, event);
}

void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto gridColour =
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    const int bottom = rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1;
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgba(gridColour));
    const QHeaderView* titles = horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        const int right = columnViewportPosition(column) + columnWidth(column) - 1;
        painter.drawLine(right, 0, right, bottom);
    }
}

} // namespace quelmora::ui
