#pragma once

#include <string>
#include <string_view>

namespace quelmora::config {

// Decodes text in the character set named `codeSet` (an iconv name such as "CP1252" or "UTF-8") into UTF-8.
// Bytes that are not valid in that set become U+FFFD each; a byte-order mark is not recognised and decodes
// like any other bytes. Throws InOutError when the system knows no such character set.
std::string textToUtf8(std::string_view bytes, const char* codeSet);

// Decodes text in the encoding of the process's locale (as set by setlocale, which the application object
// does at start) into UTF-8.
std::string localeTextToUtf8(std::string_view bytes);

} // namespace quelmora::config
