#pragma once

#include <string>
#include <string_view>

namespace quelmora::import {

// `text` without leading and trailing spaces and tabs.
std::string_view trimmed(std::string_view text);

// UTF-8 `text` in upper case, for comparing names without regard to case: ASCII letters and the accented
// letters of Latin-1 (à..þ), which covers what Portuguese names hold. Other bytes are kept as they are.
std::string foldedUpper(std::string_view text);

bool isAllDigits(std::string_view text);

} // namespace quelmora::import
