#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

namespace quelmora::images {

// libjpeg's DCT scaling works in eighths: 1 gives an eighth of each side, 8 the full size.
constexpr int fullScale = 8;

// Reads the image header of JPEG bytes and returns the image's size. Throws ImageError "JPEG error #%d".
QSize readJpegSize(std::span<const std::uint8_t> bytes);

// Decodes the whole image at `scale` eighths of its size into an RGB32 image. Fatal libjpeg errors throw
// ImageError "JPEG error #%d"; warnings (such as data that ends early) leave what could be decoded. Before
// anything is allocated, a header that claims more pixels than the bytes can hold is refused as the end of
// the input (JERR_INPUT_EOF), and an image over the pixel cap at that scale as too big (JERR_IMAGE_TOO_BIG).
QImage decodeJpeg(std::span<const std::uint8_t> bytes, int scale);

// The smallest scale whose output still covers `display` in both directions; the full size when none does.
int coveringScale(QSize image, QSize display);

} // namespace quelmora::images
