/*
 * Looks for a catalogue product, other than the one given, whose barcode appears in a reading. The
 * readable barcodes are expanded into their written forms, one query fetches the products that
 * carry any of them, and each row is then checked against the barcodes again.
 */
#include "import/OtherProductShown.h"

#include "barcode/Gtin.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"

#include <vector>

namespace quelmora::import {

std::optional<ShownProduct> otherProductShown(catalog::Connection& connection, int codprod,
                                              const barcode::BarcodeReading& reading) {
    std::vector<std::string> forms;
    for (const barcode::ProductBarcode& shown : reading.barcodes)
        if (const auto gtin = barcode::gtinOf(shown))
            for (std::string& form : barcode::writtenForms(*gtin))
                forms.push_back(std::move(form));
    // With no usable number there is nothing to ask, so the database is left alone.
    if (forms.empty())
        return std::nullopt;
    const std::optional<catalog::Result> products =
        catalog::runStatement(connection, catalog::productsWithBarcodes(forms).text());
    // Barcodes form the outer loop, so the order of the reading decides which product is reported
    // first, and the row order only breaks ties within one barcode.
    for (const barcode::ProductBarcode& shown : reading.barcodes)
        for (std::size_t row = 0; products && row < products->rows.rowCount(); ++row) {
            const int code = std::stoi(std::string(products->rows.cell(row, 0).value_or("0")));
            const auto column = products->rows.cell(row, 2);
            const std::optional<std::string> ean13 =
                column ? std::optional<std::string>(std::string(*column)) : std::nullopt;
            if (code != codprod && barcode::isProductNumber(shown, ean13))
                return ShownProduct{shown.digits, code,
                                    std::string(products->rows.cell(row, 1).value_or(""))};
        }
    return std::nullopt;
}

} // namespace quelmora::import
