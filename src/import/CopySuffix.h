#pragma once

#include <optional>
#include <string_view>

namespace quelmora::import {

// `stem` (already in upper case, see foldedForComparison) without the suffix that copying a file adds to its
// name: " (N)", "_N", "-N", " - COPIA", " - CÓPIA", " COPY", and the last three followed by " N" or " (N)",
// where N is 1..99 written without leading zeros. The rest is trimmed; nullopt when there is no such suffix
// or nothing is left before it.
std::optional<std::string_view> withoutCopySuffix(std::string_view stem);

} // namespace quelmora::import
