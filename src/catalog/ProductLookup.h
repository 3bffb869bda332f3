#pragma once

#include "catalog/Statement.h"

#include <string_view>

namespace quelmora::catalog {

// The listed product `codprod` (for sale, in line and not deleted): codprod, descricao, Referencia, ean13.
// No row for a product that is not listed or does not exist.
Statement listedProduct(int codprod);

// The listed products whose code is `digits` or whose barcode column holds `digits` (surrounding spaces
// aside), in the order of description then code: codprod, descricao, Referencia, ean13. `digits` is a text
// of digits only (throws std::invalid_argument otherwise), so that nothing but a number reaches the
// statement; a number too long for a product code is looked up as a barcode only.
Statement listedProductsByNumber(std::string_view digits);

} // namespace quelmora::catalog
