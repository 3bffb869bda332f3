#include "ui/AttachBarcodeCheck.h"

#include "app/Dialogs.h"
#include "barcode/BarcodeSearch.h"
#include "barcode/Gtin.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"

#include <optional>
#include <string>

namespace quelmora::ui {
namespace {

// A product of the catalogue whose barcode a picture shows.
struct ShownProduct {
    std::string digits; // as read
    int codprod = 0;
    QString descricao;
};

// The first product other than `codprod` whose barcode is one of those read.
std::optional<ShownProduct> otherProductShown(catalog::Connection& connection, int codprod,
                                              const barcode::BarcodeReading& reading) {
    std::vector<std::string> forms;
    for (const barcode::ProductBarcode& shown : reading.barcodes)
        if (const auto gtin = barcode::gtinOf(shown))
            for (std::string& form : barcode::writtenForms(*gtin))
                forms.push_back(std::move(form));
    if (forms.empty())
        return std::nullopt;
    const std::optional<catalog::Result> products =
        catalog::runStatement(connection, catalog::productsWithBarcodes(forms).text());
    for (const barcode::ProductBarcode& shown : reading.barcodes)
        for (std::size_t row = 0; products && row < products->rows.rowCount(); ++row) {
            const int code = std::stoi(std::string(products->rows.cell(row, 0).value_or("0")));
            const auto column = products->rows.cell(row, 2);
            const std::optional<std::string> ean13 =
                column ? std::optional<std::string>(std::string(*column)) : std::nullopt;
            if (code != codprod && barcode::isProductNumber(shown, ean13))
                return ShownProduct{shown.digits, code,
                                    QString::fromUtf8(std::string(products->rows.cell(row, 1).value_or("")))};
        }
    return std::nullopt;
}

} // namespace

AttachBarcodeCheck::AttachBarcodeCheck(const barcode::BarcodeSearch& search,
                                       std::vector<std::uint8_t> pictureFile)
    : m_reading(std::async(std::launch::async,
                           [search, file = std::move(pictureFile)] { return search.search(file); })) {}

AttachBarcodeCheck::~AttachBarcodeCheck() {
    if (m_reading.valid())
        m_reading.wait();
}

bool AttachBarcodeCheck::agreesToStore(catalog::Connection& connection, int codprod, const QString& label,
                                       app::Dialogs& dialogs, const QString& caption) {
    const std::optional<ShownProduct> other = otherProductShown(connection, codprod, m_reading.get());
    if (!other)
        return true;
    return dialogs.askYesNo(
        QStringLiteral("A foto mostra o código de barras %1, do produto %2 – %3. Guardar no "
                       "produto %4 mesmo assim?")
            .arg(QString::fromStdString(other->digits))
            .arg(other->codprod)
            .arg(other->descricao, label),
        caption);
}

} // namespace quelmora::ui
