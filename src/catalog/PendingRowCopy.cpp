/*
 * Turns the copy's original cells into views for the returned PendingRow, keeping a missing
 * original row distinct from one whose cells are NULL.
 */
#include "catalog/PendingRowCopy.h"

namespace quelmora::catalog {

PendingRow PendingRowCopy::row() {
    std::optional<RowView> originalView;
    if (original) {
        originalView.emplace();
        originalView->reserve(original->size());
        for (const std::optional<std::string>& value : *original)
            originalView->push_back(value ? std::optional<std::string_view>(*value) : std::nullopt);
    }
    return {queryName, columns, std::move(originalView), values, assigned};
}

} // namespace quelmora::catalog
