#pragma once

#include "catalog/ProductStatements.h"

#include <optional>
#include <string_view>

namespace quelmora::catalog {

enum class QueueDirection { Next, Previous };

// The product next to `from` (or the first, or the last, without it) in the list's order, description then
// code, that the search for `escapedText` lists for sale, in line and not deleted, and that has no picture:
// no row of fotoproduto whose text begins as a JPEG's or a BMP's image text does (a row that is NULL, empty
// or holds anything else counts as none). Its columns: codprod, descricao.
Statement productWithoutPicture(std::string_view escapedText, const std::optional<ListPosition>& from,
                                QueueDirection direction);

// One row: the products without a row in fotoproduto, and all products, of those for sale, in line and not
// deleted, whatever the search text. Unlike the queue it does not look into the rows' text: that would read
// every stored picture (seconds on a catalogue of 200,000 products), where the table's index answers this.
Statement productsWithoutPictureCount();

} // namespace quelmora::catalog
