#include "catalog/PictureQueue.h"

#include <string>

namespace quelmora::catalog {
namespace {

// Image text begins with the Base64 of a JPEG's first bytes (FF D8 FF) or of a BMP's ("BM"), in its letters'
// case: the comparison is binary, as the table's collation would ignore case.
constexpr std::string_view hasNoPicture =
    "not exists (select 1 from fotoproduto where fotoproduto.codprod=cadprod.codprod and "
    "(fotoproduto.foto like binary '/9j/%' or fotoproduto.foto like binary 'Qk%'))";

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
    return {"select coalesce(sum(" + std::string(hasNoPicture) + "),0),count(*) from cadprod",
            "where " + std::string(forSale)};
}

} // namespace quelmora::catalog
