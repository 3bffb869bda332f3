#include "images/FileFormat.h"

#include <algorithm>
#include <array>

namespace quelmora::images {
namespace {

using Head = std::span<const std::uint8_t>;

bool startsWith(Head head, std::string_view text, std::size_t at = 0) {
    return head.size() >= at + text.size() &&
           std::equal(text.begin(), text.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

std::uint32_t littleEndian32(Head bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t bigEndian32(Head bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

bool isJpeg(Head head) {
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// "BM", then a header size of one of the kinds Windows and OS/2 write, and pixels that start after both
// headers: a text that happens to start with "BM" fails at least one of these.
bool isBmp(Head head) {
    constexpr std::size_t headersStart = 18;
    if (head.size() < headersStart || !startsWith(head, "BM"))
        return false;
    const std::uint32_t pixelOffset = littleEndian32(head.subspan(10, 4));
    const std::uint32_t infoSize = littleEndian32(head.subspan(14, 4));
    constexpr std::array<std::uint32_t, 7> infoSizes{12, 40, 52, 56, 64, 108, 124};
    const bool knownInfo = std::find(infoSizes.begin(), infoSizes.end(), infoSize) != infoSizes.end();
    return knownInfo && pixelOffset >= 14 + infoSize;
}

bool isPng(Head head) {
    return startsWith(head, "\x89PNG\r\n\x1A\n");
}

bool isWebP(Head head) {
    return startsWith(head, "RIFF") && startsWith(head, "WEBP", 8);
}

bool isGif(Head head) {
    return startsWith(head, "GIF87a") || startsWith(head, "GIF89a");
}

bool isTiff(Head head) {
    return startsWith(head, std::string_view("II*\0", 4)) || startsWith(head, std::string_view("MM\0*", 4));
}

bool isHeifBrand(Head brand) {
    constexpr std::array<std::string_view, 8> brands{"heic", "heix", "hevc", "hevx",
                                                     "mif1", "msf1", "heim", "heis"};
    return std::any_of(brands.begin(), brands.end(),
                       [&](std::string_view b) { return startsWith(brand, b); });
}

// An ISO media file's first box is its file type: size, "ftyp", the major brand, a minor version and then
// compatible brands up to the box's end. HEIF is a major brand of its own or one of the compatible ones.
bool isHeif(Head head) {
    if (head.size() < 12 || !startsWith(head, "ftyp", 4))
        return false;
    const std::size_t boxEnd = std::min<std::size_t>(bigEndian32(head.first(4)), head.size());
    if (isHeifBrand(head.subspan(8, 4)))
        return true;
    for (std::size_t brand = 16; brand + 4 <= boxEnd; brand += 4)
        if (isHeifBrand(head.subspan(brand, 4)))
            return true;
    return false;
}

} // namespace

FileFormat fileFormatOfHead(std::span<const std::uint8_t> head) {
    if (isJpeg(head))
        return FileFormat::Jpeg;
    if (isBmp(head))
        return FileFormat::Bmp;
    if (isPng(head))
        return FileFormat::Png;
    if (isWebP(head))
        return FileFormat::WebP;
    if (isGif(head))
        return FileFormat::Gif;
    if (isTiff(head))
        return FileFormat::Tiff;
    if (isHeif(head))
        return FileFormat::Heif;
    return FileFormat::Unknown;
}

std::string_view fileFormatName(FileFormat format) {
    switch (format) {
    case FileFormat::Jpeg:
        return "JPEG";
    case FileFormat::Bmp:
        return "BMP";
    case FileFormat::Png:
        return "PNG";
    case FileFormat::WebP:
        return "WebP";
    case FileFormat::Gif:
        return "GIF";
    case FileFormat::Tiff:
        return "TIFF";
    case FileFormat::Heif:
        return "HEIF";
    case FileFormat::Unknown:
        break;
    }
    return "unknown";
}

} // namespace quelmora::images
