/*
 * Narrows the preview to one status by comparing the status role of each source row with the
 * stored choice; with none stored, every row passes.
 */
#include "ui/import/ImportStatusFilter.h"

#include "ui/import/ImportPlanModel.h"

namespace quelmora::ui {

void ImportStatusFilter::showOnly(std::optional<import::RowStatus> status) {
    m_status = status;
    // Without this the rows would still be filtered by the earlier choice.
    invalidateFilter();
}

bool ImportStatusFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!m_status)
        return true;
    const QModelIndex cell = sourceModel()->index(sourceRow, 0, sourceParent);
    return cell.data(ImportPlanModel::statusRole).toInt() == static_cast<int>(*m_status);
}

} // namespace quelmora::ui
