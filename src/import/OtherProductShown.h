#pragma once

#include "barcode/ProductBarcode.h"

#include <optional>
#include <string>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

// A product of the catalogue whose barcode a picture shows.
struct ShownProduct {
    std::string digits; // as read
    int codprod = 0;
    std::string description;
};

// The first product other than `codprod` whose barcode is one of those `reading` found: a picture about to be
// stored on `codprod` that shows it is asked about first, since a picture on the wrong product shows on the
// shop's pages and tills until someone notices. Raises the catalogue's DatabaseError.
std::optional<ShownProduct> otherProductShown(catalog::Connection& connection, int codprod,
                                              const barcode::BarcodeReading& reading);

} // namespace quelmora::import
