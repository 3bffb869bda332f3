#pragma once

#include <QRgb>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Builds BMP files field by field, so that tests can make every variant the reader accepts or refuses.
namespace quelmora::testfiles {

struct BmpFile {
    std::uint32_t headerSize = 40; // 12 core, 40 info, 108 V4, 124 V5
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<QRgb> colours;
    // Bit-field masks: inside a header of 52 bytes or more, else written after the 40-byte header.
    std::optional<std::array<std::uint32_t, 3>> masks;
    // An alpha mask, right after the other three.
    std::optional<std::uint32_t> alphaMask;
    std::vector<std::uint8_t> pixels;         // as stored
    std::optional<std::uint32_t> pixelOffset; // default: right after the colour table

    std::vector<std::uint8_t> bytes() const;
};

// Packs one stored value per pixel into rows padded to 4 bytes, in stored order (`storedRow` 0 comes first).
std::vector<std::uint8_t> packRows(int width, int rows, int bitsPerPixel,
                                   const std::function<std::uint32_t(int x, int storedRow)>& value);

} // namespace quelmora::testfiles
