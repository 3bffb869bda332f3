#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

namespace quelmora::catalog {
class DataSource;
enum class DataChange;
} // namespace quelmora::catalog

namespace quelmora::ui {

struct GridColumn {
    std::string fieldName;
    QString title;
};

// The rows of a data source's query as a read-only table, one column per field given. The vertical header
// marks the query's current row with an indicator. A move of the current row announces no header change:
// item views answer headerDataChanged by laying out and repainting every row, and the view that follows the
// current row repaints the header of the row it leaves and of the row it enters anyway.
//
// The model keeps the texts it shows. When the query's rows are read anew and their number is unchanged, the
// views hear only of the rows whose texts changed: a reset would make them lay out every row, repaint their
// titles and scroll bars, and repaint every row even where the list looks as before.
class DataSourceModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSourceModel(catalog::DataSource& dataSource, std::vector<GridColumn> columns,
                    QObject* parent = nullptr);
    ~DataSourceModel() override;

    // While a Batch lives, the query's changes are held back; when the last one ends, the views are shown the
    // query as it then is, in one change. A search closes the list and opens it again: the views should see
    // the new rows, not an empty list first.
    class Batch {
    public:
        explicit Batch(DataSourceModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        DataSourceModel& m_model;
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The query's current row, -1 when there is none.
    int currentRow() const;

signals:
    // The query's current row changed, by a move or because its rows were read anew.
    void currentRowChanged(int row);

private:
    void queryChanged(catalog::DataChange change);
    // Shows the query as it is now: its rows when they were read anew, and its current row.
    void showQuery(bool rowsReadAnew);
    // The texts of the query's rows, row by row; none while it is closed.
    std::vector<QString> queryTexts() const;

    catalog::DataSource& m_dataSource;
    std::vector<GridColumn> m_columns;
    std::vector<QString> m_texts; // what the views were told, row by row
    int m_indicatorRow = -1;
    int m_batches = 0;
    bool m_heldRowsReadAnew = false;
    bool m_heldChange = false;
    int m_link;
};

} // namespace quelmora::ui
