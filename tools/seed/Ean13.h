#pragma once

#include <string>
#include <string_view>

namespace quelmora::seed {

// The check digit of the first twelve digits of an EAN-13 code.
int ean13CheckDigit(std::string_view twelveDigits);
// Twelve digits (a 789 country prefix, the company, the item) and their check digit.
std::string makeEan13(int company, int item);

} // namespace quelmora::seed
