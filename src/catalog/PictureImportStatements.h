#pragma once

#include "catalog/Statement.h"

#include <cstdint>
#include <vector>

namespace quelmora::catalog {

// The statements of the picture import. Codes and row numbers are integers written here; picture text only
// ever travels as a prepared statement's value.

// The keys a picture file's name is matched against, for every product in the order of codes: codprod,
// Referencia, ean13, excluido, foradelinha, and 1 when the product has a row in fotoproduto, else 0. Whether
// the row holds text is left out: the server would read every stored picture to say it, where the table's
// index answers this (see productsWithPictureText).
Statement productKeys();

// The codes, among `codes`, of the products with a row of fotoproduto whose text is neither NULL nor empty
// (blank under the table's collation). The server reads those products' pictures only.
Statement productsWithPictureText(const std::vector<int>& codes);

// The descriptions of the products `codes`: codprod, descricao.
Statement productDescriptions(const std::vector<int>& codes);

// One product as read again just before its picture is written, with its first picture row (the one the
// details page edits), both locked until the transaction ends: codprod, Referencia, ean13, codigo, foto as
// binary (its bytes as stored, for the kept copy); the last two NULL when it has no picture row. No row when
// the product is gone.
Statement productWithFirstPictureForUpdate(int code);

// What a picture row holds now, locked until the transaction ends: codprod, sha2(foto,256), whether foto is
// NULL.
Statement pictureRowStateForUpdate(std::uint64_t row);

// The digests of the product's picture rows: codigo, sha2(foto,256).
Statement pictureDigestsOf(int code);

// Prepared, with markers: foto, codigo.
Statement updatePictureText();
// Prepared, with markers: codprod, foto.
Statement insertPictureRow();
// Prepared, with a marker: codigo.
Statement deletePictureRow();

} // namespace quelmora::catalog
