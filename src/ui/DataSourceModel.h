#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

namespace quelmora::catalog {
class DataSource;
class Field;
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
class DataSourceModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSourceModel(catalog::DataSource& dataSource, std::vector<GridColumn> columns,
                    QObject* parent = nullptr);
    ~DataSourceModel() override;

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
    void dataChanged(catalog::DataChange change);
    // The query's fields that the columns show; none while it is closed.
    std::vector<const catalog::Field*> boundFields() const;

    catalog::DataSource& m_dataSource;
    std::vector<GridColumn> m_columns;
    std::vector<const catalog::Field*> m_fields;
    int m_indicatorRow = -1;
    int m_link;
};

} // namespace quelmora::ui
