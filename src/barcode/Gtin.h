#pragma once

#include "barcode/ProductBarcode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// GS1 trade item numbers: the check digit, and the one 14-digit form by which a number read from a barcode
// and a product's barcode column are compared, whatever length either is written in.
namespace quelmora::barcode {

// A GS1 trade item number in its 14-digit form: EAN-8, UPC-A (12), EAN-13 and GTIN-14 written with leading
// zeros, so that one number has one form whatever length it was written in.
using Gtin14 = std::string;

// True when `digits` are two or more ASCII digits whose last is the GS1 check digit of the others.
bool hasValidCheckDigit(std::string_view digits);

// The 12-digit UPC-A number that an 8-digit UPC-E code (number system 0 or 1) is the short form of, check
// digit included; nullopt for any other text.
std::optional<std::string> expandedUpcE(std::string_view upcE);

// `digits` as a GTIN-14: 8, 12, 13 or 14 ASCII digits whose last is the GS1 check digit of the others.
// Anything else, and the number zero (a placeholder some catalogues hold instead of a barcode), gives
// nullopt.
std::optional<Gtin14> toGtin14(std::string_view digits);

// A product's barcode column as a key: the text without surrounding blanks (spaces and tabs), when it is a
// valid GTIN. NULL, empty, other lengths and a wrong check digit give nullopt.
std::optional<Gtin14> barcodeKey(const std::optional<std::string>& column);

// The GTIN-14 of a barcode read in a picture; a UPC-E stands for the UPC-A number it shortens.
std::optional<Gtin14> gtinOf(const ProductBarcode& barcode);

// The ways a product's barcode column may write `gtin`: as a GTIN-14, and without the leading zeros that make
// it an EAN-13, a UPC-A or an EAN-8, where those digits are zeros.
std::vector<std::string> writtenForms(const Gtin14& gtin);

// The ways a product's barcode column may write any number of `barcodes` (writtenForms of each GTIN), for a
// lookup of the products they belong to.
std::vector<std::string> writtenFormsOf(const std::vector<ProductBarcode>& barcodes);

// True when `barcode` carries the number that a product's barcode column (its ean13) holds.
bool isProductNumber(const ProductBarcode& barcode, const std::optional<std::string>& column);

} // namespace quelmora::barcode
