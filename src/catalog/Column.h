#pragma once

#include "catalog/Field.h"

#include <string>

namespace quelmora::catalog {

// What a result says about one of its columns.
struct Column {
    std::string name;         // as the result names it (an alias when the statement gives one)
    std::string database;     // where the value comes from; empty for an expression
    std::string table;        // the table's own name, not an alias
    std::string originalName; // the column's own name in that table
    FieldKind kind = FieldKind::Other;
    unsigned width = 0; // in characters
    bool isPrimaryKey = false;
    bool isAutoIncrement = false;
};

} // namespace quelmora::catalog
