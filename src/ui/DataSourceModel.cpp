/*
 * Copies the texts of a query's fields into one flat vector, row by row, and serves the views from
 * that copy. A change in the data source reaches queryChanged, which passes it to showQuery or,
 * while a Batch lives, holds it until the last Batch ends. showQuery compares a fresh copy with
 * the old one to announce as few rows as it can, then reports the current row.
 */
#include "ui/DataSourceModel.h"

#include "catalog/DataSource.h"
#include "catalog/Query.h"

#include <algorithm>
#include <utility>

namespace quelmora::ui {
namespace {

const QString indicator = QStringLiteral("\u25B6");

} // namespace

DataSourceModel::DataSourceModel(catalog::DataSource& dataSource, std::vector<GridColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSource(dataSource)
    , m_columns(std::move(columns))
    , m_texts(queryTexts())
    , m_indicatorRow(currentRow())
    , m_link(dataSource.addLink([this](catalog::DataChange change) { queryChanged(change); })) {}

DataSourceModel::~DataSourceModel() {
    m_dataSource.removeLink(m_link);
}

DataSourceModel::Batch::Batch(DataSourceModel& model)
    : m_model(model) {
    ++m_model.m_batches;
}

DataSourceModel::Batch::~Batch() {
    // Batches nest: the one that brings the count to 0 shows the held change, if there is one.
    if (--m_model.m_batches > 0 || !m_model.m_heldChange)
        return;
    m_model.m_heldChange = false;
    m_model.showQuery(std::exchange(m_model.m_heldRowsReadAnew, false));
}

int DataSourceModel::rowCount(const QModelIndex& parent) const {
    // 12 texts in 4 columns make 3 rows; the division needs at least one column.
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size() / m_columns.size());
}

int DataSourceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSourceModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_texts[static_cast<std::size_t>(index.row()) * m_columns.size() +
                   static_cast<std::size_t>(index.column())];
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

// Asks the query itself, so while a Batch lives the answer can differ from m_indicatorRow.
int DataSourceModel::currentRow() const {
    return m_dataSource.query().currentRow();
}

void DataSourceModel::queryChanged(catalog::DataChange change) {
    const bool rowsReadAnew = change != catalog::DataChange::Moved;
    if (m_batches > 0) {
        m_heldChange = true;
        // One re-read among the held changes is enough: a later move must not hide it.
        m_heldRowsReadAnew = m_heldRowsReadAnew || rowsReadAnew;
        return;
    }
    showQuery(rowsReadAnew);
}

void DataSourceModel::showQuery(bool rowsReadAnew) {
    m_indicatorRow = currentRow();
    if (rowsReadAnew) {
        std::vector<QString> texts = queryTexts();
        // Another number of texts means another number of rows, which dataChanged cannot express.
        if (texts.size() != m_texts.size()) {
            beginResetModel();
            m_texts = std::move(texts);
            endResetModel();
        } else {
            const auto [firstOld, firstNew] = std::mismatch(m_texts.begin(), m_texts.end(), texts.begin());
            if (firstOld != m_texts.end()) {
                // A difference is known to exist, so the search from the end finds one too. With 3
                // columns and texts 4 and 7 changed, first is 4 / 3 = 1 and last is 7 / 3 = 2;
                // rows between the two are announced even if unchanged.
                const auto lastNew = std::mismatch(m_texts.rbegin(), m_texts.rend(), texts.rbegin()).second;
                const auto columns = static_cast<std::ptrdiff_t>(m_columns.size());
                const int first = static_cast<int>((firstNew - texts.begin()) / columns);
                const int last = static_cast<int>((texts.rend() - lastNew - 1) / columns);
                m_texts = std::move(texts);
                // Sent once m_texts is replaced, since views answer by reading data().
                emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
            }
        }
    }
    // Sent even when the row is the same as before.
    emit currentRowChanged(m_indicatorRow);
}

std::vector<QString> DataSourceModel::queryTexts() const {
    std::vector<QString> texts;
    catalog::Query& query = m_dataSource.query();
    if (!query.isOpen())
        return texts;
    std::vector<const catalog::Field*> fields;
    for (const GridColumn& column : m_columns)
        fields.push_back(&query.fieldByName(column.fieldName));
    const int rows = query.recordCount();
    texts.reserve(static_cast<std::size_t>(rows) * fields.size());
    for (int row = 0; row < rows; ++row) {
        for (const catalog::Field* field : fields) {
            const std::string_view text = field->textViewAt(row);
            texts.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
    }
    return texts;
}

} // namespace quelmora::ui
