#pragma once

#include "images/FileFormat.h"
#include "images/ImageError.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

// The decoders of the formats that are converted to JPEG before they are stored. Each gives the picture
// upright (as its own orientation says) and tagged with its colour space where the file names one; each
// refuses a picture of more than maxShownPixels before its pixels are allocated.
namespace quelmora::images {

// PNG, WebP, GIF (its first frame) and TIFF, through Qt's image readers.
QImage decodeWithQt(std::span<const std::uint8_t> file, FileFormat format);

// HEIF and HEIC: the primary picture, through libheif, with alpha when it has one.
QImage decodeHeif(std::span<const std::uint8_t> file);

// A picture of any of the formats above, by `format`; "PNG image is not valid" for JPEG, BMP and unknown
// data.
QImage decodeConvertible(std::span<const std::uint8_t> file, FileFormat format);

// "PNG image is not valid": data the format's reader cannot take.
ImageError notValidError(FileFormat format);
// "PNG image is too large (100000 x 100000 pixels)".
ImageError tooLargeError(FileFormat format, QSize size);
// True when a picture of `size` may be decoded.
bool isWithinShownPixels(QSize size);

} // namespace quelmora::images
