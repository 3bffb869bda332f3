#pragma once

#include <string>
#include <string_view>

namespace quelmora::seed {

// The check digit of the first twelve digits of an EAN-13 code.
int ean13CheckDigit(std::string_view twelveDigits);

// Twelve digits and their check digit, with Brazil's GS1 prefixes: an item below 100,000 gets 789, the
// company's last four digits and five for the item; a larger one (up to 999,999) gets 790, the company's last
// three digits and six for the item. So one company's items get distinct codes, and so do the items of
// companies whose last three digits differ. Throws std::out_of_range for an item out of 0..999,999.
std::string makeEan13(int company, int item);

} // namespace quelmora::seed
