#include "seed/Ean13.h"

#include <cstdio>

namespace quelmora::seed {

int ean13CheckDigit(std::string_view twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < twelveDigits.size(); ++i)
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

std::string makeEan13(int company, int item) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "789%04d%05d", company % 10000, item % 100000);
    std::string code(digits, 12);
    code += static_cast<char>('0' + ean13CheckDigit(code));
    return code;
}

} // namespace quelmora::seed
