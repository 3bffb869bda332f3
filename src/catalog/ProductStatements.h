#pragma once

#include "catalog/Statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

// Which products a search lists, by their picture rows.
enum class PictureFilter {
    Any,
    // Products with no row in fotoproduto, or only a row whose codigo is 0.
    WithoutPicture,
};

// A product's place in the list's order: its description, escaped for a quoted literal (Connection::escape),
// and its code as the server writes it.
struct ListPosition {
    std::string escapedDescricao;
    std::string codprod;
};

// The condition line "and (...)" that keeps the products whose place compares to `position` as `comparison`
// says: ">=" or ">" for it and after it, "<=" or "<" for it and before it.
std::string positionCondition(const ListPosition& position, std::string_view comparison);

// Every product, unfiltered: the statement the product queries hold before their first search.
Statement allProducts();

// The product search: up to 100 products for sale, in line and not deleted, whose description or reference
// contains `escapedText`, ordered by description. `escapedText` is already escaped for a quoted literal
// (Connection::escape); a percent sign or an underscore in it stays a wildcard.
Statement productSearch(std::string_view escapedText, PictureFilter filter);

// The product search from `start` on: its rows in the order of description then code, beginning with the
// product at `start` (or the first after it).
Statement productSearchFrom(std::string_view escapedText, PictureFilter filter, const ListPosition& start);

// The rows of fotoproduto of the product `codprod`: the integer code written as digits, as the server gives
// it. An empty code gives a statement the server refuses.
Statement productPictureRows(std::string_view codprod);

// The product's first picture row, the one the details page shows and "Buscar Imagem" edits: codigo, foto as
// binary, sha2(foto,256). No row when the product has no picture row.
//
// Text that undo may write back is read as binary (here and in pictureTextForUpdate): its bytes as the table
// holds them, not turned into UTF-8 as a text column is, so that the text written back as a prepared value
// (binary as well) is exactly the text read.
Statement firstPictureRow(int codprod);
// The same row, locked until the transaction ends.
Statement firstPictureRowForUpdate(int codprod);

// The text of the picture row `codigo`, locked until the transaction ends: foto as binary.
Statement pictureTextForUpdate(std::int64_t codigo);

// What the product's picture rows hold, locked until the transaction ends, in the order of codigo: codigo,
// sha2(foto,256).
Statement pictureRowStatesForUpdate(int codprod);

// Whether fotoproduto, in the connection's database, takes transactions: one row, "YES" or "NO", from the
// server's description of the table's engine.
Statement pictureTableTransactions();

// The condition that the barcode column holds one of `numbers`, each a text of digits only (throws
// std::invalid_argument otherwise), as written (leading zeros count; surrounding spaces do not).
std::string barcodeAmong(const std::vector<std::string>& numbers);

// The products whose barcode column holds one of `numbers`, each a text of digits only, as written (leading
// zeros count; surrounding spaces do not): codprod, descricao, ean13.
Statement productsWithBarcodes(const std::vector<std::string>& numbers);

Statement removePictureRow(std::int64_t codigo);

// Prepared, with a marker: foto. The row comes back under its own codigo, so it is again the product's first.
Statement restorePictureRow(std::int64_t codigo, int codprod);

// Prepared, with a marker: foto.
Statement restorePictureText(std::int64_t codigo);

} // namespace quelmora::catalog
