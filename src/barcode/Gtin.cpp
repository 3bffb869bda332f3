/*
 * Brings numbers from barcodes and from catalogue columns to one padded 14-digit form, so that
 * plain string equality compares them. Both sides pass through toGtin14, which checks the digits;
 * a UPC-E is expanded before it gets there. The written forms go the other way, from the padded
 * number back to the shorter texts a column may hold.
 */
#include "barcode/Gtin.h"

#include "config/PlainText.h"

#include <algorithm>

namespace quelmora::barcode {

using config::isAllDigits;
using config::trimmed;

bool hasValidCheckDigit(std::string_view digits) {
    if (digits.size() < 2 || !isAllDigits(digits))
        return false;
    // Weights 3 and 1 alternate from the digit just before the check digit leftwards.
    int sum = 0;
    // Counting from the right makes leading zeros harmless, which toGtin14 relies on when it pads.
    // For 12345670 the sum is 60, and the outer % 10 below turns 10 - 0 into check digit 0.
    int weight = 3;
    for (auto digit = digits.rbegin() + 1; digit != digits.rend(); ++digit) {
        sum += (*digit - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10 == digits.back() - '0';
}

// The check digit is carried over without being verified; gtinOf leaves that to toGtin14. For
// example 01234565 has last middle digit 6, takes the default case and becomes 012345000065.
std::optional<std::string> expandedUpcE(std::string_view upcE) {
    if (upcE.size() != 8 || !isAllDigits(upcE) || (upcE[0] != '0' && upcE[0] != '1'))
        return std::nullopt;
    // The last of the six middle digits says where the manufacturer's number ends and the zeros go.
    const std::string_view middle = upcE.substr(1, 6);
    std::string body;
    switch (const char last = middle[5]) {
    case '0':
    case '1':
    case '2':
        body = std::string(middle.substr(0, 2)) + last + "0000" + std::string(middle.substr(2, 3));
        break;
    case '3':
        body = std::string(middle.substr(0, 3)) + "00000" + std::string(middle.substr(3, 2));
        break;
    case '4':
        body = std::string(middle.substr(0, 4)) + "00000" + middle[4];
        break;
    default:
        body = std::string(middle.substr(0, 5)) + "0000" + last;
        break;
    }
    return upcE[0] + body + upcE[7];
}

std::optional<Gtin14> toGtin14(std::string_view digits) {
    const std::size_t length = digits.size();
    if ((length != 8 && length != 12 && length != 13 && length != 14) || !hasValidCheckDigit(digits))
        return std::nullopt;
    Gtin14 gtin(14 - length, '0');
    gtin += digits;
    // All zeros pass the check digit test, as their sum is 0, so they need this refusal of their
    // own.
    if (std::all_of(gtin.begin(), gtin.end(), [](char c) { return c == '0'; }))
        return std::nullopt;
    return gtin;
}

std::vector<std::string> writtenForms(const Gtin14& gtin) {
    std::vector<std::string> forms{gtin};
    for (const std::size_t length : {13, 12, 8}) {
        const std::size_t dropped = gtin.size() - length;
        // A form is added only if every dropped digit is a zero: 00012345000065 has its first
        // other digit at index 3, so it loses 1 or 2 digits but not 6.
        if (gtin.find_first_not_of('0') >= dropped)
            forms.push_back(gtin.substr(dropped));
    }
    return forms;
}

std::vector<std::string> writtenFormsOf(const std::vector<ProductBarcode>& barcodes) {
    std::vector<std::string> forms;
    for (const ProductBarcode& barcode : barcodes)
        if (const auto gtin = gtinOf(barcode))
            for (std::string& form : writtenForms(*gtin))
                forms.push_back(std::move(form));
    return forms;
}

std::optional<Gtin14> barcodeKey(const std::optional<std::string>& column) {
    if (!column)
        return std::nullopt;
    return toGtin14(trimmed(*column));
}

std::optional<Gtin14> gtinOf(const ProductBarcode& barcode) {
    // A UPC-E must not go straight to toGtin14, which would take its eight digits for an EAN-8.
    if (barcode.symbology != ProductSymbology::UpcE)
        return toGtin14(barcode.digits);
    const std::optional<std::string> upcA = expandedUpcE(barcode.digits);
    return upcA ? toGtin14(*upcA) : std::nullopt;
}

bool isProductNumber(const ProductBarcode& barcode, const std::optional<std::string>& column) {
    const std::optional<Gtin14> read = gtinOf(barcode);
    // Two empty optionals compare equal, so without testing `read` an invalid barcode would match
    // an empty column.
    return read && read == barcodeKey(column);
}

} // namespace quelmora::barcode
