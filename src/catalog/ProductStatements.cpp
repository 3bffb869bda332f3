/*
 * Builds the SQL for product searches, picture rows and barcode lookups. Search text and a
 * position's description are placed between quotes as they come, so callers must pass them already
 * escaped. The firstPictureRow and row state statements feed the picture changes and their undo,
 * which rely on their column order and on the codigo ordering. The restoring statements leave one
 * marker, for the picture's text.
 */
#include "catalog/ProductStatements.h"

#include "config/PlainText.h"

#include <stdexcept>
#include <string>

namespace quelmora::catalog {

Statement allProducts() {
    return {"select * from cadprod"};
}

namespace {

// The product search's lines; from `start` on, when given, in the order of description then code.
Statement searchFrom(std::string_view escapedText, PictureFilter filter, const ListPosition* start) {
    const bool withoutPicture = filter == PictureFilter::WithoutPicture;
    const std::string text(escapedText);
    Statement statement;
    // The join keeps products without a picture row, giving them a NULL codigo, which the
    // condition further down then selects.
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
    // A start position compares description then code, so the order must include the code as well,
    // or products sharing a description could be listed out of step with it.
    if (start) {
        statement.appendLine(positionCondition(*start, ">="));
        statement.appendLine("order by descricao,cadprod.codprod");
    } else {
        statement.appendLine("order by descricao");
    }
    statement.appendLine("limit 100");
    return statement;
}

} // namespace

std::string positionCondition(const ListPosition& position, std::string_view comparison) {
    // Descriptions are compared strictly, and only equal ones go on to the code. With ">=" at
    // 'Bola' and 15, this gives descricao>'Bola' or (descricao='Bola' and codprod>=15); using ">="
    // for both would let in 'Bola' with code 12.
    const std::string strict(comparison.substr(0, 1));
    // The code is qualified with its table because the search may join fotoproduto, which has a
    // codprod column too.
    return "and (descricao" + strict + "'" + position.escapedDescricao + "' or (descricao='" +
           position.escapedDescricao + "' and cadprod.codprod" + std::string(comparison) + position.codprod +
           "))";
}

Statement productSearch(std::string_view escapedText, PictureFilter filter) {
    return searchFrom(escapedText, filter, nullptr);
}

Statement productSearchFrom(std::string_view escapedText, PictureFilter filter, const ListPosition& start) {
    return searchFrom(escapedText, filter, &start);
}

Statement productPictureRows(std::string_view codprod) {
    return {"select * from fotoproduto", "where codprod=" + std::string(codprod)};
}

// The cast returns the stored bytes without conversion to the connection's character set.
Statement firstPictureRow(int codprod) {
    return {"select codigo,cast(foto as binary),sha2(foto,256) from fotoproduto",
            "where codprod=" + std::to_string(codprod), "order by codigo limit 1"};
}

// Extends the plain read so that both return the same row and columns; the locking clause has to
// come after the limit.
Statement firstPictureRowForUpdate(int codprod) {
    Statement statement = firstPictureRow(codprod);
    statement.appendLine("for update");
    return statement;
}

Statement pictureTextForUpdate(std::int64_t codigo) {
    return {"select cast(foto as binary) from fotoproduto",
            "where codigo=" + std::to_string(codigo) + " for update"};
}

// The order matters: undoPictureChange compares two of these lists position by position.
Statement pictureRowStatesForUpdate(int codprod) {
    return {"select codigo,sha2(foto,256) from fotoproduto", "where codprod=" + std::to_string(codprod),
            "order by codigo for update"};
}

// The engine's entry reads YES for InnoDB and NO for MyISAM, and storePicture chooses by it
// whether to write before or after asking for consent.
Statement pictureTableTransactions() {
    return {"select e.transactions from information_schema.tables t",
            "join information_schema.engines e on e.engine=t.engine",
            "where t.table_schema=database() and t.table_name='fotoproduto'"};
}

Statement removePictureRow(std::int64_t codigo) {
    return {"delete from fotoproduto where codigo=" + std::to_string(codigo)};
}

// Naming codigo in the insert brings the row back under its old number instead of a new
// AUTO_INCREMENT one.
Statement restorePictureRow(std::int64_t codigo, int codprod) {
    return {"insert into fotoproduto (codigo,codprod,foto)",
            "values (" + std::to_string(codigo) + "," + std::to_string(codprod) + ",?)"};
}

Statement restorePictureText(std::int64_t codigo) {
    return {"update fotoproduto set foto=? where codigo=" + std::to_string(codigo)};
}

// "789" and "0456" give trim(ean13) in ('789','0456'). The quotes keep this a text comparison, so
// leading zeros count. At least one number is needed, as MySQL rejects an empty list.
std::string barcodeAmong(const std::vector<std::string>& numbers) {
    std::string list;
    for (const std::string& number : numbers) {
        // Digits only, so that nothing but a number reaches the statement.
        if (!config::isAllDigits(number))
            throw std::invalid_argument("a barcode number is digits only");
        list += (list.empty() ? "'" : ",'") + number + "'";
    }
    return "trim(ean13) in (" + list + ")";
}

Statement productsWithBarcodes(const std::vector<std::string>& numbers) {
    return {"select codprod,descricao,ean13 from cadprod", "where " + barcodeAmong(numbers)};
}

} // namespace quelmora::catalog
