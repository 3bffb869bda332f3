#pragma once

#include <string_view>

// Checks of plain ASCII text that names, codes and barcode columns are read with, in every layer.
namespace quelmora::config {

// `text` without leading and trailing spaces and tabs.
std::string_view trimmed(std::string_view text);

// True for one or more ASCII digits and nothing else.
bool isAllDigits(std::string_view text);

} // namespace quelmora::config
