#pragma once

#include "images/FileFormat.h"

#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

namespace quelmora::images {

// The quality of the JPEG files that pictures of other formats are stored as.
inline constexpr int convertedJpegQuality = 90;

// The JPEG file that a picture file of `format` (PNG, WebP, GIF, TIFF or HEIF) is stored as, because the
// programs that read stored pictures know only JPEG and BMP: upright, alpha composited on white, 8-bit sRGB,
// quality 90, no metadata. An animated GIF gives its first frame. Throws ImageError: "PNG image is not valid"
// for data its reader cannot take (JPEG, BMP and unknown formats too), "PNG image is too large (W x H
// pixels)" for a picture of more than maxShownPixels, refused before its pixels are allocated.
std::vector<std::uint8_t> convertedToJpeg(std::span<const std::uint8_t> file, FileFormat format);

// `image` as a converted picture stores it: 8-bit sRGB in RGB32, transparent parts composited on white.
QImage opaqueSrgb(QImage image);

} // namespace quelmora::images
