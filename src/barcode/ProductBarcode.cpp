/*
 * Translates between product symbologies and their display names, with symbologyName as the single
 * source of the texts for both directions.
 */
#include "barcode/ProductBarcode.h"

#include <algorithm>

namespace quelmora::barcode {
namespace {

// symbologyNamed searches only this list, so a new symbology must be added here as well as to the
// switch below.
constexpr std::array<ProductSymbology, 4> allSymbologies{ProductSymbology::Ean13, ProductSymbology::Ean8,
                                                         ProductSymbology::UpcA, ProductSymbology::UpcE};

} // namespace

std::string_view symbologyName(ProductSymbology symbology) {
    switch (symbology) {
    case ProductSymbology::Ean13:
        return "EAN-13";
    case ProductSymbology::Ean8:
        return "EAN-8";
    case ProductSymbology::UpcA:
        return "UPC-A";
    case ProductSymbology::UpcE:
        return "UPC-E";
    }
    return {};
}

std::optional<ProductSymbology> symbologyNamed(std::string_view name) {
    // The match is exact, case and hyphen included: "ean-13" finds nothing.
    const auto found = std::find_if(allSymbologies.begin(), allSymbologies.end(),
                                    [&](ProductSymbology s) { return symbologyName(s) == name; });
    if (found == allSymbologies.end())
        return std::nullopt;
    return *found;
}

} // namespace quelmora::barcode
