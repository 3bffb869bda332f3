#include "ui/DataSourceModel.h"

#include "catalog/DataSource.h"
#include "catalog/Query.h"

namespace quelmora::ui {
namespace {

const QString indicator = QStringLiteral("\u25B6");

} // namespace

DataSourceModel::DataSourceModel(catalog::DataSource& dataSource, std::vector<GridColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSource(dataSource)
    , m_columns(std::move(columns))
    , m_fields(boundFields())
    , m_indicatorRow(currentRow())
    , m_link(dataSource.addLink([this](catalog::DataChange change) { dataChanged(change); })) {}

DataSourceModel::~DataSourceModel() {
    m_dataSource.removeLink(m_link);
}

int DataSourceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_fields.empty() ? 0 : m_dataSource.query().recordCount();
}

int DataSourceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSourceModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || m_fields.empty())
        return {};
    const std::string_view text = m_fields[static_cast<std::size_t>(index.column())]->textViewAt(index.row());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.at(static_cast<std::size_t>(section)).title;
    return section == m_indicatorRow ? indicator : QString();
}

Qt::ItemFlags DataSourceModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int DataSourceModel::currentRow() const {
    return m_dataSource.query().currentRow();
}

void DataSourceModel::dataChanged(catalog::DataChange change) {
    m_indicatorRow = currentRow();
    if (change != catalog::DataChange::Moved) {
        std::vector<const catalog::Field*> fields = boundFields();
        beginResetModel();
        m_fields = std::move(fields);
        endResetModel();
    }
    emit currentRowChanged(m_indicatorRow);
}

std::vector<const catalog::Field*> DataSourceModel::boundFields() const {
    std::vector<const catalog::Field*> fields;
    catalog::Query& query = m_dataSource.query();
    if (query.isOpen()) {
        for (const GridColumn& column : m_columns)
            fields.push_back(&query.fieldByName(column.fieldName));
    }
    return fields;
}

} // namespace quelmora::ui
