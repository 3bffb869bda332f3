#pragma once

#include <cstddef>
#include <cstdint>

// Vector kernels of the Base64 codec, each compiled for its own instruction set. They only take the parts of
// the work that fit whole vectors; the portable code in Base64.cpp does the rest.
namespace quelmora::images::kernels {

constexpr std::size_t bytesPerLine = 57;
constexpr std::size_t charsPerLine = 76;
constexpr std::size_t lineWithSeparator = charsPerLine + 2;
// Room a kernel may write past the last character or byte it produces.
constexpr std::size_t outputSlack = 8;

// Encodes whole lines of 57 bytes, each into 76 characters and CR LF, as long as the kernel's loads stay
// inside `size` bytes. Returns the number of bytes encoded (a multiple of 57).
std::size_t encodeLinesSsse3(const std::uint8_t* bytes, std::size_t size, char* out);
std::size_t encodeLinesAvx2(const std::uint8_t* bytes, std::size_t size, char* out);

// Decodes from a group boundary for as long as the text comes in lines of 76 alphabet characters followed by
// CR LF, or in blocks of alphabet characters alone. Stops before anything else. Returns the characters taken;
// `written` grows by the bytes produced (always whole groups of 3).
std::size_t decodeRunSsse3(const char* text, std::size_t size, std::uint8_t* out, std::size_t& written);
std::size_t decodeRunAvx2(const char* text, std::size_t size, std::uint8_t* out, std::size_t& written);

} // namespace quelmora::images::kernels
