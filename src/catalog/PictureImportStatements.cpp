/*
 * Builds the SQL with which a picture import matches products, reads rows again under lock and
 * writes pictures. Codes and row numbers used in conditions of the reads are written into the text
 * as integers, while the writes take their values through markers, in the order the statement
 * names them. The locking reads protect a following write only inside an open transaction.
 */
#include "catalog/PictureImportStatements.h"

#include <string>

namespace quelmora::catalog {
namespace {

// Codes 3 and 8 give "3,8". No codes give "in ()", which MySQL rejects, so callers need at least
// one.
std::string listOf(const std::vector<int>& codes) {
    std::string list;
    for (const int code : codes)
        list += (list.empty() ? "" : ",") + std::to_string(code);
    return list;
}

} // namespace

Statement productKeys() {
    return {"select codprod,Referencia,ean13,excluido,foradelinha,",
            "(select 1 from fotoproduto where fotoproduto.codprod=cadprod.codprod limit 1) is not null as "
            "temlinha",
            "from cadprod order by codprod"};
}

// A product with several picture rows would come back once for each without the distinct.
Statement productsWithPictureText(const std::vector<int>& codes) {
    return {"select distinct codprod from fotoproduto",
            "where foto<>'' and codprod in (" + listOf(codes) + ")"};
}

Statement productDescriptions(const std::vector<int>& codes) {
    return {"select codprod,descricao from cadprod", "where codprod in (" + listOf(codes) + ")"};
}

// The left join keeps a product without pictures, and ordering by codigo before the limit picks
// its lowest picture row.
Statement productWithFirstPictureForUpdate(int code) {
    return {"select cadprod.codprod,Referencia,ean13,fotoproduto.codigo,cast(fotoproduto.foto as binary)",
            "from cadprod left join fotoproduto on fotoproduto.codprod=cadprod.codprod",
            "where cadprod.codprod=" + std::to_string(code),
            "order by fotoproduto.codigo limit 1 for update"};
}

Statement pictureRowStateForUpdate(std::uint64_t row) {
    return {"select codprod,sha2(foto,256),foto is null from fotoproduto",
            "where codigo=" + std::to_string(row), "for update"};
}

Statement pictureDigestsOf(int code) {
    return {"select codigo,sha2(foto,256) from fotoproduto", "where codprod=" + std::to_string(code)};
}

Statement updatePictureText() {
    return {"update fotoproduto set foto=? where codigo=?"};
}

Statement insertPictureRow() {
    return {"insert into fotoproduto (codprod,foto) values (?,?)"};
}

Statement deletePictureRow() {
    return {"delete from fotoproduto where codigo=?"};
}

} // namespace quelmora::catalog
