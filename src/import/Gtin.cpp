/*
 * Brings barcodes written in four lengths to one zero-padded key that compares as a plain string;
 * barcodeKey only trims its column and leaves each check of the digits to toGtin14.
 */
#include "import/Gtin.h"

#include "import/TextFold.h"

#include <algorithm>

namespace quelmora::import {

std::optional<Gtin14> toGtin14(std::string_view digits) {
    const std::size_t length = digits.size();
    if ((length != 8 && length != 12 && length != 13 && length != 14) || !isAllDigits(digits))
        return std::nullopt;
    Gtin14 gtin(14 - length, '0');
    gtin += digits;
    if (std::all_of(gtin.begin(), gtin.end(), [](char c) { return c == '0'; }))
        return std::nullopt;
    // Weights 3 and 1 alternate from the digit just before the check digit leftwards.
    int sum = 0;
    for (std::size_t i = 0; i < 13; ++i)
        sum += (gtin[i] - '0') * (i % 2 == 0 ? 3 : 1);
    // For 7891234567895, padded to 07891234567895, sum is 135 and the check digit 5. The outer %
    // 10 turns 10 into 0 when sum ends in 0.
    if ((10 - sum % 10) % 10 != gtin[13] - '0')
        return std::nullopt;
    return gtin;
}

std::optional<Gtin14> barcodeKey(const std::optional<std::string>& column) {
    if (!column)
        return std::nullopt;
    return toGtin14(trimmed(*column));
}

} // namespace quelmora::import
