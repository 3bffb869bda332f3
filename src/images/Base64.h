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

// The most bytes whose EncodeBase64 text has at most `characters` characters: 57 bytes for each whole line
// of 78 characters, and 3 for each 4 characters of the rest, short of the 57 bytes that would end a line.
constexpr std::uint64_t largestEncodable(std::uint64_t characters) {
    const std::uint64_t rest = characters % 78 / 4 * 3;
    return characters / 78 * 57 + (rest < 57 ? rest : 56);
}

// Decodes the alphabet characters of `text` and skips every other character, "=" included. Never fails.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

} // namespace quelmora::images
