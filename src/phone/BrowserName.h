#pragma once

#include <string>
#include <string_view>

namespace quelmora::phone {

// A phone's browser named shortly from its User-Agent, with its major version and the system it runs on:
// "Chrome 120 · Android", "Safari 17 · iPhone". What it does not know is named by the text itself, cut short.
std::string browserName(std::string_view userAgent);

} // namespace quelmora::phone
