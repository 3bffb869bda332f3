/*
 * Stores other formats as JPEG by decoding, normalising to opaque sRGB, then encoding, in that
 * order.
 */
#include "images/JpegConversion.h"

#include "images/ConvertibleDecoders.h"
#include "images/JpegEncoder.h"

#include <QColorSpace>
#include <QPainter>

namespace quelmora::images {
QImage opaqueSrgb(QImage image) {
    const bool hasAlpha = image.hasAlphaChannel();
    // Colour conversion works on 8-bit RGB and ARGB; a palette or 16 bits a channel are expanded first.
    image.convertTo(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A picture without a valid colour space is taken as sRGB already.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    if (!hasAlpha)
        return image;
    QImage onWhite(image.size(), QImage::Format_RGB32);
    if (onWhite.isNull())
        throw ImageError("Out of memory");
    onWhite.fill(Qt::white);
    // Blending comes after the colour conversion, so white is mixed in sRGB: black at alpha 128
    // ends as grey 127.
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, image);
    return onWhite;
}

std::vector<std::uint8_t> convertedToJpeg(std::span<const std::uint8_t> file, FileFormat format) {
    return encodeJpeg(opaqueSrgb(decodeConvertible(file, format)), convertedJpegQuality);
}

} // namespace quelmora::images
