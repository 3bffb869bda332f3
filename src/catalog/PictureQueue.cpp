#include "catalog/PictureQueue.h"

#include <string>

namespace quelmora::catalog {
namespace {

// Image text begins with the Base64 of a JPEG's first bytes (FF D8 FF) or of a BMP's ("BM"), in its letters'
// case: the comparison is binary, as the table's collation would ignore case. A scalar subquery, so that the
// server looks up each product's rows as it walks the list's order and stops at the first hit, rather than
// reading every stored picture first (an EXISTS may be turned into such a read).
constexpr std::string_view hasNoPicture =
    "(select 1 from fotoproduto where fotoproduto.codprod=cadprod.codprod and "
    "(fotoproduto.foto like binary '/9j/%' or fotoproduto.foto like binary 'Qk%') limit 1) is null";

// Whether a product has a row in fotoproduto, answered from the table's index on codprod: the server reads
// a picture's text whenever a statement names the column, NULL tests included, and the count covers every
// product.
constexpr std::string_view hasNoPictureRow =
    "(select 1 from fotoproduto where fotoproduto.codprod=cadprod.codprod limit 1) is null";

constexpr std::string_view forSale = "foradelinha='N' and excluido='N' and revenda='S'";

} // namespace

Statement productWithoutPicture(std::string_view escapedText, const std::optional<ListPosition>& from,
                                QueueDirection direction) {
    const bool next = direction == QueueDirection::Next;
    const std::string text(escapedText);
    Statement statement{"select codprod,descricao from cadprod",
                        "where ( descricao like '%" + text + "%' OR REFERENCIA like '%" + text + "%')",
                        "and " + std::string(forSale), "and " + std::string(hasNoPicture)};
    if (from)
        statement.appendLine(positionCondition(*from, next ? ">" : "<"));
    statement.appendLine(next ? "order by descricao,codprod" : "order by descricao desc,codprod desc");
    statement.appendLine("limit 1");
    return statement;
}

Statement productsWithoutPictureCount() {
    return {"select coalesce(sum(" + std::string(hasNoPictureRow) + "),0),count(*) from cadprod",
            "where " + std::string(forSale)};
}

} // namespace quelmora::catalog
