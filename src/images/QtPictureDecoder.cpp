#include "images/ConvertibleDecoders.h"
#include "images/PictureLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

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
// check: the largest picture allowed, at 16 bits a channel with alpha. The limit is the process's, set once.
void limitQtAllocations() {
    [[maybe_unused]] static const bool limited = [] {
        QImageReader::setAllocationLimit(static_cast<int>(maxShownPixels * 8 >> 20));
        return true;
    }();
}

} // namespace

QImage decodeWithQt(std::span<const std::uint8_t> file, FileFormat format) {
    const char* name = qtFormatName(format);
    // The reader reads the caller's bytes where they are, without a copy.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    limitQtAllocations();
    QImageReader reader(&device, name);
    reader.setAutoTransform(true);
    // The size comes from the header alone, before any pixel is allocated; a header the reader cannot take
    // fails the reading below.
    const QSize size = reader.size();
    if (size.isValid() && !isWithinShownPixels(size))
        throw tooLargeError(format, size);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw notValidError(format);
    return image;
}

} // namespace quelmora::images
