/*
 * Turns the rows of two catalogue statements into ProductKeys. readProductKeys fills everything
 * except hasPicture; readPictureTexts sets that afterwards and relies on the hasPictureRow the
 * first one read, so the order matters. An unreadable product code ends either read with an
 * exception.
 */
#include "import/ProductKeysReader.h"

#include "catalog/PictureImportStatements.h"
#include "catalog/Result.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace quelmora::import {
namespace {

// A missing cell, text that does not begin with a number, or a number beyond int throws, so code 0
// never stands in for a failed read.
int codeOf(std::optional<std::string_view> cell) {
    int code = 0;
    if (!cell || std::from_chars(cell->data(), cell->data() + cell->size(), code).ec != std::errc())
        throw std::runtime_error("código de produto ilegível");
    return code;
}

std::optional<std::string> textOf(std::optional<std::string_view> cell) {
    return cell ? std::optional<std::string>(*cell) : std::nullopt;
}

// A missing cell compares unequal to "S" and so counts as no, as does a lower-case "s".
bool isYes(std::optional<std::string_view> cell) {
    return cell == std::string_view("S");
}

} // namespace

std::vector<ProductKeys> readProductKeys(catalog::Connection& connection) {
    // The columns in the order the statement gives them.
    enum { Code, Reference, Barcode, Excluded, OffLine, HasPictureRow };
    const std::optional<catalog::Result> result =
        catalog::runStatement(connection, catalog::productKeys().text());
    std::vector<ProductKeys> keys;
    if (!result)
        return keys;
    const catalog::RowSet& rows = result->rows;
    keys.reserve(rows.rowCount());
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        keys.push_back({.code = codeOf(rows.cell(row, Code)),
                        .reference = textOf(rows.cell(row, Reference)),
                        .barcode = textOf(rows.cell(row, Barcode)),
                        .excluded = isYes(rows.cell(row, Excluded)),
                        .offLine = isYes(rows.cell(row, OffLine)),
                        .hasPictureRow = rows.cell(row, HasPictureRow) == std::string_view("1")});
    return keys;
}

void readPictureTexts(catalog::Connection& connection, const std::vector<ProductKeys*>& products) {
    std::vector<int> codes;
    std::unordered_map<int, ProductKeys*> byCode;
    for (ProductKeys* product : products) {
        product->hasPicture = false;
        // A product without a picture row keeps false and is not asked about; emplace refuses a
        // repeated code, so the statement lists each code once.
        if (product->hasPictureRow && byCode.emplace(product->code, product).second)
            codes.push_back(product->code);
    }
    // With no codes there is nothing to ask, and no statement is sent.
    if (codes.empty())
        return;
    const std::optional<catalog::Result> result =
        catalog::runStatement(connection, catalog::productsWithPictureText(codes).text());
    // Each row returned names a product whose picture holds text. at throws std::out_of_range for
    // a code that was not asked for.
    for (std::size_t row = 0; result && row < result->rows.rowCount(); ++row)
        byCode.at(codeOf(result->rows.cell(row, 0)))->hasPicture = true;
}

} // namespace quelmora::import
