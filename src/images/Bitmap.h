#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmora::images {

// A BMP picture: what it shows, and what writing its file form again needs.
struct Bitmap {
    enum class HeaderForm { Core, Info };

    HeaderForm headerForm = HeaderForm::Info;
    int bitsPerPixel = 0;
    std::int32_t pixelsPerMeterX = 0;
    std::int32_t pixelsPerMeterY = 0;
    std::vector<QRgb> colours;
    // Red, green and blue masks of a bit-field image; absent for the standard layouts.
    std::optional<std::array<std::uint32_t, 3>> colourMasks;
    // Uncompressed pixel rows as the file stores them, top row first, each padded to 4 bytes.
    std::vector<std::uint8_t> rows;
    // The whole file of a run-length compressed source, which is written back exactly as it was read.
    std::vector<std::uint8_t> compressedFile;
    // Null for the empty bitmap.
    QImage image;

    bool isEmpty() const { return image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
};

// Bytes of one stored row of `width` pixels: whole 32-bit words.
constexpr std::int64_t bmpRowStride(std::int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

} // namespace quelmora::images
