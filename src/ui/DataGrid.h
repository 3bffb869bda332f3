#pragma once

#include <QTableView>
#include <array>

namespace quelmora::ui {

class DataSourceModel;

// A read-only grid over a data source that moves the data's current row with it. A whole row is selected;
// Left and Right step to the previous and next row, Home and End to the first and last, the wheel moves one
// row per notch (over the vertical scroll bar too), the vertical scroll bar moves the current row and the
// view follows it, and Tab steps through the columns and on to the next row. Titles light up under the mouse
// and can be dragged to resize or move a column; clicking one sorts nothing. Lines run between columns only.
class DataGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Shows `model`, keeping the grid's current row on the data's current row.
    void setDataSourceModel(DataSourceModel* model);

signals:
    // The user (or the grid itself) moved to another row; the data's current row is to follow.
    void rowMoved(int row);
    // A double-click with the left button anywhere in the grid (a row, the titles, the indicator column, the
    // corner or the empty area), or Enter: the user opens the current row.
    void doubleClickedAnywhere();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveByScrollBar(int action);
    void showCurrentRow(int row);
    QModelIndex indexInRow(int row) const;

    DataSourceModel* m_model = nullptr;
    int m_wheelRemainder = 0;
    std::array<QObject*, 3> m_edges{}; // the titles, the indicator column and the corner button
};

} // namespace quelmora::ui
