/*
 * Builds lookups of listed products by code, by a number that may be code or barcode, or by
 * several barcodes. They share one column list and one sale condition.
 */
#include "catalog/ProductLookup.h"

#include "catalog/ProductStatements.h"
#include "config/PlainText.h"

#include <stdexcept>
#include <string>

namespace quelmora::catalog {
namespace {

constexpr std::string_view listedColumns = "select codprod,descricao,Referencia,ean13 from cadprod";
// Begins with "and", so it must follow a where line.
constexpr std::string_view forSale = "and foradelinha='N' and excluido='N' and revenda='S'";
// Product codes are INT columns: nine digits always fit.
constexpr std::size_t longestProductCode = 9;

} // namespace

Statement listedProduct(int codprod) {
    return {listedColumns, "where codprod=" + std::to_string(codprod), forSale};
}

Statement listedProductsByNumber(std::string_view digits) {
    if (!config::isAllDigits(digits))
        throw std::invalid_argument("a product number is digits only");
    const std::string number(digits);
    // The parentheses make the sale condition apply to both alternatives. "789" gives
    // (trim(ean13)='789' or codprod=789), while a 13-digit number is compared with the barcode
    // alone.
    std::string condition = "where (trim(ean13)='" + number + "'";
    if (digits.size() <= longestProductCode)
        condition += " or codprod=" + number;
    return {listedColumns, condition + ")", forSale, "order by descricao,codprod"};
}

Statement listedProductsWithBarcodes(const std::vector<std::string>& numbers) {
    return {listedColumns, "where " + barcodeAmong(numbers), forSale, "order by descricao,codprod"};
}

} // namespace quelmora::catalog
