#pragma once

#include "catalog/Statement.h"

#include <string>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

// The listed product `codprod` (for sale, in line and not deleted): codprod, descricao, Referencia, ean13.
// No row for a product that is not listed or does not exist.
Statement listedProduct(int codprod);

// The listed products whose code is `digits` or whose barcode column holds `digits` (surrounding spaces
// aside), in the order of description then code: codprod, descricao, Referencia, ean13. `digits` is a text
// of digits only (throws std::invalid_argument otherwise), so that nothing but a number reaches the
// statement; a number too long for a product code is looked up as a barcode only.
Statement listedProductsByNumber(std::string_view digits);

// The listed products whose barcode column holds one of `numbers` (as barcodeAmong takes them), in the order
// of description then code: codprod, descricao, Referencia, ean13.
Statement listedProductsWithBarcodes(const std::vector<std::string>& numbers);

} // namespace quelmora::catalog
