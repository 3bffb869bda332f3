#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::images {

// The instruction sets the codec can run on. Every path gives the same bytes; EncodeBase64 and DecodeBase64
// take the fastest one the processor offers.
enum class Base64Path { Portable, Ssse3, Avx2 };

bool isAvailable(Base64Path path);
Base64Path fastestBase64Path();

std::string encodeBase64With(std::span<const std::uint8_t> bytes, Base64Path path);
std::vector<std::uint8_t> decodeBase64With(std::string_view text, Base64Path path);

} // namespace quelmora::images
