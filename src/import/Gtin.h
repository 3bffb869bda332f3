#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmora::import {

// A GS1 trade item number in its 14-digit form: EAN-8, UPC-A (12), EAN-13 and GTIN-14 written with leading
// zeros, so that one number has one form whatever length it was written in.
using Gtin14 = std::string;

// `digits` as a GTIN-14: 8, 12, 13 or 14 ASCII digits whose last is the GS1 check digit of the others.
// Anything else, and the number zero (a placeholder some catalogues hold instead of a barcode), gives
// nullopt.
std::optional<Gtin14> toGtin14(std::string_view digits);

// A product's barcode column as a key: the text without surrounding blanks, when it is a valid GTIN.
// NULL, empty, other lengths and a wrong check digit give nullopt.
std::optional<Gtin14> barcodeKey(const std::optional<std::string>& column);

} // namespace quelmora::import
