/*
 * Picks the decoder for an already detected format, and supplies the error texts and the pixel
 * limit test.
 */
#include "images/ConvertibleDecoders.h"

#include "images/PictureLimits.h"

#include <string>

namespace quelmora::images {

QImage decodeConvertible(std::span<const std::uint8_t> file, FileFormat format) {
    switch (format) {
    case FileFormat::Png:
    case FileFormat::WebP:
    case FileFormat::Gif:
    case FileFormat::Tiff:
        return decodeWithQt(file, format);
    case FileFormat::Heif:
        return decodeHeif(file);
    case FileFormat::Jpeg:
    case FileFormat::Bmp:
    case FileFormat::Unknown:
        break;
    }
    // JPEG, BMP and unknown data end here, as would a value outside the enumeration.
    throw notValidError(format);
}

ImageError notValidError(FileFormat format) {
    return ImageError(std::string(fileFormatName(format)) + " image is not valid");
}

ImageError tooLargeError(FileFormat format, QSize size) {
    return ImageError(std::string(fileFormatName(format)) + " image is too large (" +
                      std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels)");
}

bool isWithinShownPixels(QSize size) {
    // Widening before the multiplication keeps the product from overflowing int: 100000 x 100000
    // is 10^10.
    return std::int64_t{size.width()} * size.height() <= maxShownPixels;
}

} // namespace quelmora::images
