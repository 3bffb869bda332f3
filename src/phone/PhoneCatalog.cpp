/*
 * Answers the page's questions about products with statements from the catalogue, run on the
 * connection the caller passes. The product searches go through run(), which finds the columns by
 * name and turns each row into a PhoneProduct. listedProduct() also serves as the gate for the
 * picture and as the source of the starting point in the queue. Nothing is kept between calls.
 */
#include "phone/PhoneCatalog.h"

#include "barcode/Gtin.h"
#include "barcode/ProductBarcode.h"
#include "catalog/Connection.h"
#include "catalog/PictureQueue.h"
#include "catalog/ProductLookup.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "config/PlainText.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegEncoder.h"
#include "images/Picture.h"

#include <QImage>
#include <algorithm>
#include <cctype>
#include <set>

namespace quelmora::phone {
namespace {

constexpr std::size_t mostResults = 100;
constexpr int phoneJpegQuality = 80;

bool isSameName(std::string_view left, std::string_view right) {
    // The form of std::equal with both ends also compares the lengths, so a name that merely
    // begins with the other does not match. The casts are needed because tolower() is undefined
    // for negative values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Finds the column by its name in any case, so the order of a statement's columns does not matter
// to productsOf(). A missing column throws instead of giving an index that points nowhere.
std::size_t columnIndex(const catalog::Result& result, std::string_view name) {
    const auto found =
        std::find_if(result.columns.begin(), result.columns.end(),
                     [name](const catalog::Column& column) { return isSameName(column.name, name); });
    if (found == result.columns.end())
        throw std::runtime_error("A consulta de produtos não trouxe a coluna " + std::string(name) + ".");
    return static_cast<std::size_t>(found - result.columns.begin());
}

std::string cellText(const catalog::Result& result, std::size_t row, std::size_t column) {
    // A null cell reads as empty text.
    return std::string(result.rows.cell(row, column).value_or(""));
}

// The products of a result that holds codprod, descricao, Referencia and ean13 among its columns.
std::vector<PhoneProduct> productsOf(const std::optional<catalog::Result>& result) {
    std::vector<PhoneProduct> products;
    if (!result)
        return products;
    const std::size_t code = columnIndex(*result, "codprod");
    const std::size_t description = columnIndex(*result, "descricao");
    const std::size_t reference = columnIndex(*result, "Referencia");
    const std::size_t barcode = columnIndex(*result, "ean13");
    for (std::size_t row = 0; row < result->rows.rowCount(); ++row)
        products.push_back({std::stoi(cellText(*result, row, code)), cellText(*result, row, description),
                            cellText(*result, row, reference), cellText(*result, row, barcode)});
    return products;
}

std::vector<PhoneProduct> run(catalog::Connection& connection, const catalog::Statement& statement) {
    return productsOf(catalog::runStatement(connection, statement.text()));
}

} // namespace

std::vector<PhoneProduct> findProducts(catalog::Connection& connection, std::string_view text) {
    std::vector<PhoneProduct> found;
    // The lookup by number runs first so that its products stay at the top; text that is not all
    // digits skips it.
    if (config::isAllDigits(text))
        found = run(connection, catalog::listedProductsByNumber(text));
    std::set<int> codes;
    for (const PhoneProduct& product : found)
        codes.insert(product.code);
    const std::string escaped = connection.escape(text);
    for (PhoneProduct& product :
         run(connection, catalog::productSearch(escaped, catalog::PictureFilter::Any)))
        if (codes.insert(product.code).second)
            found.push_back(std::move(product));
    // Cut after joining, so the products found by number are the last to be dropped.
    if (found.size() > mostResults)
        found.resize(mostResults);
    return found;
}

std::optional<PhoneProduct> listedProduct(catalog::Connection& connection, int code) {
    std::vector<PhoneProduct> products = run(connection, catalog::listedProduct(code));
    if (products.empty())
        return std::nullopt;
    return std::move(products.front());
}

std::vector<PhoneProduct> listedProductsShown(catalog::Connection& connection,
                                              const barcode::BarcodeReading& reading) {
    const std::vector<std::string> forms = barcode::writtenFormsOf(reading.barcodes);
    // A reading without numbers is answered here, without a statement that has an empty list to
    // match.
    if (forms.empty())
        return {};
    std::vector<PhoneProduct> shown;
    for (PhoneProduct& product : run(connection, catalog::listedProductsWithBarcodes(forms)))
        if (std::any_of(reading.barcodes.begin(), reading.barcodes.end(),
                        [&](const barcode::ProductBarcode& read) {
                            return barcode::isProductNumber(read, product.barcode);
                        }))
            shown.push_back(std::move(product));
    return shown;
}

std::optional<int> nextProductWithoutPicture(catalog::Connection& connection,
                                             const std::optional<int>& after) {
    std::optional<catalog::ListPosition> from;
    if (after) {
        // The queue's position is a description and a code, so the product is looked up to get its
        // description. If it is no longer listed there is no place to go on from, and the answer
        // is nothing.
        const std::optional<PhoneProduct> shown = listedProduct(connection, *after);
        if (!shown)
            return std::nullopt;
        // The description becomes part of the statement's text, so a quote in it has to be
        // escaped. The code, being a number, does not.
        from = catalog::ListPosition{connection.escape(shown->description), std::to_string(shown->code)};
    }
    const auto result = catalog::runStatement(
        connection, catalog::productWithoutPicture("", from, catalog::QueueDirection::Next).text());
    if (!result || result->rows.rowCount() == 0)
        return std::nullopt;
    return std::stoi(cellText(*result, 0, 0));
}

std::optional<std::vector<std::uint8_t>> productPictureForPhone(catalog::Connection& connection, int code,
                                                                int longestSide) {
    // Asked before the picture is read, so the picture of an unlisted product is not given out
    // even when its code is known.
    if (!listedProduct(connection, code))
        return std::nullopt;
    const auto result = catalog::runStatement(connection, catalog::firstPictureRow(code).text());
    if (!result || result->rows.rowCount() == 0)
        return std::nullopt;
    // A square, so that the same limit holds for upright and wide pictures.
    const QSize display(longestSide, longestSide);
    QImage image;
    try {
        image =
            images::pictureFromBase64(result->rows.cell(0, 1).value_or(""), display).imageCovering(display);
    } catch (const images::ImageError&) {
        // Text that is neither a JPEG nor a BMP shows as no picture, as in the window's list.
        return std::nullopt;
    }
    if (image.isNull())
        return std::nullopt;
    // The decoded image may be larger than the square asked for. At a longest side of 800, one of
    // 1600 by 1200 becomes 800 by 600, while one of 300 by 200 stays as it is and is not enlarged.
    const QImage shown = image.width() > longestSide || image.height() > longestSide
                             ? image.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
    return images::encodeJpeg(shown, phoneJpegQuality);
}

} // namespace quelmora::phone
