#include "images/ConvertibleDecoders.h"
#include "images/PictureLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <string>

namespace quelmora::images {
namespace {

const char* qtFormatName(FileFormat format) {
    switch (format) {
    case FileFormat::Png:
        return "png";
    case FileFormat::WebP:
        return "webp";
    case FileFormat::Gif:
        return "gif";
    case FileFormat::Tiff:
        return "tiff";
    default:
        throw notValidError(format);
    }
}

// Qt refuses any image that would take more than this many megabytes, as a second guard behind the size
// check: the largest picture allowed, at 16 bits a channel with alpha.
constexpr int allocationLimitMegabytes = static_cast<int>(maxShownPixels * 8 >> 20);

} // namespace

ImageError notValidError(FileFormat format) {
    return ImageError(std::string(fileFormatName(format)) + " image is not valid");
}

ImageError tooLargeError(FileFormat format, QSize size) {
    return ImageError(std::string(fileFormatName(format)) + " image is too large (" +
                      std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels)");
}

bool isWithinShownPixels(QSize size) {
    return std::int64_t{size.width()} * size.height() <= maxShownPixels;
}

QImage decodeWithQt(std::span<const std::uint8_t> file, FileFormat format) {
    const char* name = qtFormatName(format);
    // The reader reads the caller's bytes where they are, without a copy.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, name);
    QImageReader::setAllocationLimit(allocationLimitMegabytes);
    reader.setAutoTransform(true);
    // The size comes from the header alone, before any pixel is allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw notValidError(format);
    if (!isWithinShownPixels(size))
        throw tooLargeError(format, size);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw notValidError(format);
    return image;
}

} // namespace quelmora::images
