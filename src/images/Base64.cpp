/*
 * Encodes and decodes Base64 in two stages: a vector kernel chosen by Base64Path takes the
 * stretches that fit it, and the scalar loops here do the remainder. When encoding, the kernel
 * runs once at the front and the scalar loop carries on from the byte it reached. When decoding,
 * the two alternate, because line ends or stray characters can stop the kernel anywhere. Buffers
 * are made larger than the result and cut to length at the end.
 */
#include "images/Base64.h"

#include "images/Base64Kernels.h"
#include "images/Base64Path.h"

#include <array>

namespace quelmora::images {
namespace {

using kernels::bytesPerLine;
// Ties the literal 57 in encodedLength to the kernels' line size: one sizes the buffer, the other
// fills it, and both must come to 78 characters a line.
static_assert(encodedLength(bytesPerLine) == 4 * bytesPerLine / 3 + 2, "a complete line ends with CR LF");
using kernels::outputSlack;

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t notInAlphabet = -1;

// Inverts the alphabet at compile time: 'A' gives 0, '/' gives 63, and bytes outside it give -1,
// so one lookup both finds a value and tells what to skip.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(notInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

char* encodeGroup(std::uint32_t group, char* out) {
    out[0] = alphabet[(group >> 18) & 63];
    out[1] = alphabet[(group >> 12) & 63];
    out[2] = alphabet[(group >> 6) & 63];
    out[3] = alphabet[group & 63];
    return out + 4;
}

std::size_t encodeLines(Base64Path path, std::span<const std::uint8_t> bytes, char* out) {
    switch (path) {
    case Base64Path::Avx2:
        return kernels::encodeLinesAvx2(bytes.data(), bytes.size(), out);
    case Base64Path::Ssse3:
        return kernels::encodeLinesSsse3(bytes.data(), bytes.size(), out);
    case Base64Path::Portable:
        break;
    }
    // Nothing encoded yet: the scalar loop starts at byte 0.
    return 0;
}

using DecodeRun = std::size_t (*)(const char*, std::size_t, std::uint8_t*, std::size_t&);

DecodeRun decodeRunFor(Base64Path path) {
    switch (path) {
    case Base64Path::Avx2:
        return kernels::decodeRunAvx2;
    case Base64Path::Ssse3:
        return kernels::decodeRunSsse3;
    case Base64Path::Portable:
        break;
    }
    return nullptr;
}

} // namespace

// The functions that take a path do not ask this themselves; calling them with an unavailable path
// would run instructions the processor lacks.
bool isAvailable(Base64Path path) {
    switch (path) {
    case Base64Path::Avx2:
        return __builtin_cpu_supports("avx2");
    case Base64Path::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case Base64Path::Portable:
        break;
    }
    return true;
}

Base64Path fastestBase64Path() {
    static const Base64Path fastest = isAvailable(Base64Path::Avx2)    ? Base64Path::Avx2
                                      : isAvailable(Base64Path::Ssse3) ? Base64Path::Ssse3
                                                                       : Base64Path::Portable;
    return fastest;
}

std::string encodeBase64With(std::span<const std::uint8_t> bytes, Base64Path path) {
    const std::size_t n = bytes.size();
    const std::size_t length = encodedLength(n);
    std::string text(length + outputSlack, '\0');
    std::size_t i = encodeLines(path, bytes, text.data());
    // The kernel stops at a multiple of 57, where encodedLength gives the exact place to go on:
    // 114 bytes fill 156 characters.
    char* out = text.data() + encodedLength(i);
    // Up to 63 bytes can be left, so a complete line may still end here: 57 bytes are too few for
    // the kernels' loads and become 19 groups and CR LF in this loop.
    for (; i + 3 <= n; i += 3) {
        out = encodeGroup((bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2], out);
        // Stored pictures written by other programs end with CR LF after a complete last line; keep it.
        if ((i + 3) % bytesPerLine == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    if (const std::size_t rest = n - i; rest > 0) {
        // Missing bytes count as zero and their characters are then overwritten with '='. The
        // single byte 0x4D gives "TQAA", then "TQ==".
        out = encodeGroup((bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0), out);
        out[-1] = '=';
        if (rest == 1)
            out[-2] = '=';
    }
    text.resize(length);
    return text;
}

std::vector<std::uint8_t> decodeBase64With(std::string_view text, Base64Path path) {
    // Three bytes for each 4 characters, 3 more for an incomplete group, and the slack the kernels
    // store into. Skipped characters only make this too large.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3 + outputSlack);
    std::uint8_t* out = bytes.data();
    std::size_t written = 0;
    const DecodeRun decodeRun = decodeRunFor(path);
    std::uint32_t group = 0;
    int values = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Only at a group boundary: a kernel writes whole groups, which would land ahead of bits
        // still held in `group`. If it takes nothing, the scalar step below still consumes one
        // character, so the loop advances.
        if (values == 0 && decodeRun != nullptr) {
            pos += decodeRun(text.data() + pos, text.size() - pos, out, written);
            if (pos == text.size())
                break;
        }
        const std::int8_t value = decodeTable[static_cast<unsigned char>(text[pos++])];
        if (value == notInAlphabet)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++values == 4) {
            out[written++] = static_cast<std::uint8_t>(group >> 16);
            out[written++] = static_cast<std::uint8_t>(group >> 8);
            out[written++] = static_cast<std::uint8_t>(group);
            group = 0;
            values = 0;
        }
    }
    // Two values hold one whole byte and three hold two; a single value is only 6 bits and is
    // dropped. "TQ" gives 19 and 16, joined as 0x4D0 and shifted by 12 to 0x4D0000, whose top byte
    // is 0x4D.
    if (values >= 2) {
        group <<= 6 * (4 - values);
        out[written++] = static_cast<std::uint8_t>(group >> 16);
        if (values == 3)
            out[written++] = static_cast<std::uint8_t>(group >> 8);
    }
    bytes.resize(written);
    return bytes;
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    return encodeBase64With(bytes, fastestBase64Path());
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    return decodeBase64With(text, fastestBase64Path());
}

} // namespace quelmora::images
