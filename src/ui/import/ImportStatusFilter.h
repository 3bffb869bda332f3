#pragma once

#include "import/Plan.h"

#include <QSortFilterProxyModel>
#include <optional>

namespace quelmora::ui {

// The import preview's rows of one status, or of all; sortable by any column.
class ImportStatusFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Nothing shows every row.
    void showOnly(std::optional<import::RowStatus> status);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<import::RowStatus> m_status;
};

} // namespace quelmora::ui
