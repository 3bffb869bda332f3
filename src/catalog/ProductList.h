#pragma once

#include "catalog/Field.h"

#include <vector>

namespace quelmora::catalog {

// The product list's fixed field set, in order: codprod (Integer), descricao, Referencia and ean13 (String).
std::vector<FieldDefinition> productListFields();

} // namespace quelmora::catalog
