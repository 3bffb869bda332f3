#pragma once

#include "catalog/Column.h"
#include "catalog/RowSet.h"
#include "catalog/RowStore.h"

#include <optional>
#include <string>
#include <vector>

namespace quelmora::catalog {

// A query's row waiting to be stored, copied whole: it can be stored away from its query while the query goes
// on to other rows.
struct PendingRowCopy {
    std::string queryName;
    std::vector<Column> columns;
    // The row as it was read; nullopt for a new row.
    std::optional<RowValues> original;
    RowValues values;
    std::vector<bool> assigned;

    // The change as storeRow takes it; it refers to this change, which must outlive it.
    PendingRow row();
};

} // namespace quelmora::catalog
