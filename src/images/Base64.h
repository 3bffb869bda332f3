#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::images {

// MIME Base64 in lines of 76 characters, each complete line followed by CR LF (also the last one); a final
// padded group is never followed by CR LF. Stored pictures depend on this exact form.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Decodes the alphabet characters of `text` and skips every other character, "=" included. Never fails.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

} // namespace quelmora::images
