#pragma once

#include "catalog/Statement.h"

#include <string_view>

namespace quelmora::catalog {

// Which products a search lists, by their picture rows.
enum class PictureFilter {
    Any,
    // Products with no row in fotoproduto, or only a row whose codigo is 0.
    WithoutPicture,
};

// Every product, unfiltered: the statement the product queries hold before their first search.
Statement allProducts();

// The product search: up to 100 products for sale, in line and not deleted, whose description or reference
// contains `escapedText`, ordered by description. `escapedText` is already escaped for a quoted literal
// (Connection::escape); a percent sign or an underscore in it stays a wildcard.
Statement productSearch(std::string_view escapedText, PictureFilter filter);

// The rows of fotoproduto of the product `codprod`: the integer code written as digits, as the server gives
// it. An empty code gives a statement the server refuses.
Statement productPictureRows(std::string_view codprod);

} // namespace quelmora::catalog
