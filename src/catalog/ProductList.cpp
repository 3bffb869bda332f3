/*
 * Names the product list's columns and their kinds, in the order the ProductLookup statements
 * select them.
 */
#include "catalog/ProductList.h"

namespace quelmora::catalog {

std::vector<FieldDefinition> productListFields() {
    return {{"codprod", FieldKind::Integer},
            {"descricao", FieldKind::String},
            {"Referencia", FieldKind::String},
            {"ean13", FieldKind::String}};
}

} // namespace quelmora::catalog
