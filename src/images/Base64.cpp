#include "Base64.h"

#include <array>

namespace quelmora::images {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t bytesPerLine = 57;
constexpr std::int8_t notInAlphabet = -1;

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(notInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

} // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    std::string text;
    text.reserve(4 * ((n + 2) / 3) + 2 * (n / bytesPerLine));
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
        if ((i + 3) % bytesPerLine == 0)
            text += "\r\n";
    }
    if (const std::size_t rest = n - i; rest > 0) {
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int values = 0;
    for (const char c : text) {
        const std::int8_t value = decodeTable[static_cast<unsigned char>(c)];
        if (value == notInAlphabet)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++values == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            values = 0;
        }
    }
    if (values >= 2) {
        group <<= 6 * (4 - values);
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (values == 3)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    return bytes;
}

} // namespace quelmora::images
