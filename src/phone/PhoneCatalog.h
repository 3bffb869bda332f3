#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::barcode {
struct BarcodeReading;
}
namespace quelmora::catalog {
class Connection;
}

namespace quelmora::phone {

// A listed product as the phone's page shows it.
struct PhoneProduct {
    int code = 0;
    std::string description;
    std::string reference;
    std::string barcode;
};

// The catalogue as the phone's page reads it, on a connection of the calling thread. Only listed products
// (for sale, in line, not deleted) are ever answered. Raises the catalogue's DatabaseError.

// The listed products a search for `text` finds: when it is digits, first those whose code or barcode it is,
// then those the listing's search finds (the same statement, escaping and flags), each once, at most 100.
std::vector<PhoneProduct> findProducts(catalog::Connection& connection, std::string_view text);

std::optional<PhoneProduct> listedProduct(catalog::Connection& connection, int code);

// The listed products whose barcode column holds a number that `reading` found, written in any of its
// forms (an EAN-13 with or without its leading zero, ...), each once, in the order of description then code.
std::vector<PhoneProduct> listedProductsShown(catalog::Connection& connection,
                                              const barcode::BarcodeReading& reading);

// The first listed product without a picture in the list's order (description then code), after the
// product `after` when given: the F3 queue over the whole catalogue.
std::optional<int> nextProductWithoutPicture(catalog::Connection& connection,
                                             const std::optional<int>& after);

// The product's picture as a JPEG file, upright and at most `longestSide` pixels on its longest side, for the
// phone's screen. Nothing when the product is not listed or has no picture that shows.
std::optional<std::vector<std::uint8_t>> productPictureForPhone(catalog::Connection& connection, int code,
                                                                int longestSide);

} // namespace quelmora::phone
