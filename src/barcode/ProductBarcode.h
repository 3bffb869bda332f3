#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::barcode {

// The barcodes printed on retail products.
enum class ProductSymbology { Ean13, Ean8, UpcA, UpcE };

// One product barcode read in a picture.
struct ProductBarcode {
    ProductSymbology symbology = ProductSymbology::Ean13;
    // The number with its check digit, which is always valid: EAN-13 and UPC-A as 13 digits (a UPC-A in its
    // EAN-13 form, with a leading 0), EAN-8 and UPC-E as their 8 printed digits.
    std::string digits;
    // The corners of the bars in the picture's own pixels as it shows upright (its EXIF orientation applied),
    // in order around them.
    std::array<QPointF, 4> place;
};

// What a search for barcodes in a picture found: each product number once. When the search could not look
// (a picture it cannot decode, a reader that failed), no barcodes and a note that says why, in the user's
// words.
struct BarcodeReading {
    std::vector<ProductBarcode> barcodes;
    std::string note;
};

// "EAN-13", "EAN-8", "UPC-A", "UPC-E".
std::string_view symbologyName(ProductSymbology symbology);
// The symbology with that name; nullopt for any other text.
std::optional<ProductSymbology> symbologyNamed(std::string_view name);

} // namespace quelmora::barcode
