#include "catalog/ProductStatements.h"

#include <string>

namespace quelmora::catalog {

Statement allProducts() {
    return {"select * from cadprod"};
}

Statement productSearch(std::string_view escapedText, PictureFilter filter) {
    const bool withoutPicture = filter == PictureFilter::WithoutPicture;
    const std::string text(escapedText);
    Statement statement;
    if (withoutPicture) {
        statement.appendLine("select cadprod.*,fotoproduto.codigo from cadprod");
        statement.appendLine("left join fotoproduto on fotoproduto.codprod=cadprod.codprod");
    } else {
        statement.appendLine("select * from cadprod");
    }
    statement.appendLine("where ( descricao like '%" + text + "%'");
    statement.appendLine(" OR REFERENCIA like '%" + text + "%')");
    statement.appendLine("and foradelinha='N'");
    statement.appendLine("and excluido='N'");
    statement.appendLine("and revenda='S'");
    if (withoutPicture)
        statement.appendLine("and (fotoproduto.codigo=0 or fotoproduto.codigo is null)");
    statement.appendLine("order by descricao");
    statement.appendLine("limit 100");
    return statement;
}

Statement productPictureRows(std::string_view codprod) {
    return {"select * from fotoproduto", "where codprod=" + std::string(codprod)};
}

} // namespace quelmora::catalog
