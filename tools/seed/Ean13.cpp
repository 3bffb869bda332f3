/*
 * Builds EAN-13 codes by formatting twelve digits and appending the weighted check digit that
 * ean13CheckDigit computes from them.
 */
#include "seed/Ean13.h"

#include <cstdio>
#include <stdexcept>

namespace quelmora::seed {

int ean13CheckDigit(std::string_view twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < twelveDigits.size(); ++i)
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10;
}

std::string makeEan13(int company, int item) {
    if (item < 0 || item > 999'999)
        throw std::out_of_range("item number out of 0..999999: " + std::to_string(item));
    char digits[16];
    if (item < 100'000)
        std::snprintf(digits, sizeof digits, "789%04d%05d", company % 10'000, item);
    else
        std::snprintf(digits, sizeof digits, "790%03d%06d", company % 1'000, item);
    std::string code(digits, 12);
    // Company 1234 with item 101 gives 789123400101, sum 64, check digit 6.
    code += static_cast<char>('0' + ean13CheckDigit(code));
    return code;
}

} // namespace quelmora::seed
