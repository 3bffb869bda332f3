#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quelmora::images {

// What a picture file holds, told by its first bytes, never by its name.
enum class FileFormat { Unknown, Jpeg, Bmp, Png, WebP, Gif, Tiff, Heif };

// How many first bytes tell every format: a BMP's file header with the size of the header after it, and a
// HEIF file's type box with its first compatible brands.
inline constexpr std::size_t fileHeadLength = 64;

// The format of a file that starts with `head` (its first fileHeadLength bytes, or all of a shorter file).
FileFormat fileFormatOfHead(std::span<const std::uint8_t> head);

// The format's usual name, as messages show it ("PNG", "HEIF", ...).
std::string_view fileFormatName(FileFormat format);

// True for the formats that are stored as they are (JPEG and BMP); the others are converted to JPEG first.
constexpr bool isStoredAsIs(FileFormat format) {
    return format == FileFormat::Jpeg || format == FileFormat::Bmp;
}

} // namespace quelmora::images
