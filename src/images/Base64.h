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

// The length of EncodeBase64's text for `bytes` bytes: 4 characters per group of 3 bytes, CR LF after every
// complete line of 57 bytes.
constexpr std::uint64_t encodedLength(std::uint64_t bytes) {
    return 4 * ((bytes + 2) / 3) + 2 * (bytes / 57);
}

// Decodes the alphabet characters of `text` and skips every other character, "=" included. Never fails.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

} // namespace quelmora::images
