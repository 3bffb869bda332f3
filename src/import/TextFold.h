#pragma once

#include <string>
#include <string_view>

namespace quelmora::import {

// UTF-8 `text` in the form names are compared in: letters in upper case and without their accents, as the
// catalogue's collation compares them ("água" and "AGUA" are equal), whether an accent is written with its
// letter or after it as a combining mark (the decomposed form some systems give file names). ASCII and the
// letters of Latin-1 are folded, which covers what Portuguese names hold; other bytes are kept as they are.
std::string foldedForComparison(std::string_view text);

} // namespace quelmora::import
