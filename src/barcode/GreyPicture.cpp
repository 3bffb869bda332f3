/*
 * Loads a picture as a reduced grey copy to search in and gives back full-resolution detail on
 * request. The constructor picks one of two paths: for a JPEG it keeps the bytes and decodes a
 * small version; for other formats it decodes everything, then averages it down. The const methods
 * only read what it set up. Points go from the reduced copy to stored pixels by multiplying by the
 * reduction, then through shownPoint to the upright picture.
 */
#include "barcode/GreyPicture.h"

#include "barcode/JpegLuminance.h"
#include "images/BmpCodec.h"
#include "images/ConvertibleDecoders.h"
#include "images/FileFormat.h"
#include "images/ImageError.h"
#include "images/JpegDecoder.h"

#include <algorithm>
#include <cmath>

namespace quelmora::barcode {
namespace {

using images::FileFormat;

QImage decodedWhole(std::span<const std::uint8_t> file, FileFormat format) {
    switch (format) {
    case FileFormat::Bmp:
        return images::readBmp(file).image;
    case FileFormat::Heif:
        return images::decodeHeif(file);
    case FileFormat::Png:
    case FileFormat::WebP:
    case FileFormat::Gif:
    case FileFormat::Tiff:
        return images::decodeWithQt(file, format);
    // The constructor takes JPEGs on its own path before calling this, so in practice the throw
    // below answers Unknown.
    case FileFormat::Jpeg:
    case FileFormat::Unknown:
        break;
    }
    throw images::ImageError("Unknown picture format");
}

// `grey` with each square of `factor` x `factor` pixels averaged into one.
QImage boxReduced(const QImage& grey, int factor) {
    // Integer division leaves out columns at the right and rows at the bottom that do not fill a
    // square: 10 pixels at factor 3 give 3, and the tenth is unused.
    QImage reduced(grey.width() / factor, grey.height() / factor, QImage::Format_Grayscale8);
    if (reduced.isNull())
        throw images::ImageError("Out of memory");
    const int area = factor * factor;
    for (int y = 0; y < reduced.height(); ++y) {
        std::uint8_t* out = reduced.scanLine(y);
        for (int x = 0; x < reduced.width(); ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* in = grey.constScanLine(y * factor + dy) + std::ptrdiff_t{x} * factor;
                for (int dx = 0; dx < factor; ++dx)
                    sum += in[dx];
            }
            // Half the area is added to round to nearest: at factor 2 a sum of 7 gives 9 / 4 = 2,
            // not 1.
            out[x] = static_cast<std::uint8_t>((sum + area / 2) / area);
        }
    }
    return reduced;
}

std::int64_t pixelsOf(QSize size) {
    return std::int64_t{size.width()} * size.height();
}

// The largest DCT scale (in eighths) whose output keeps within searchPixels; an eighth at least.
int searchScale(QSize full) {
    // Going down from the largest scale, the first fit wins: 4000 x 3000 has 3,000,000 pixels at
    // scale 4, too many, but 1500 x 1125 = 1,687,500 at scale 3.
    for (int scale = images::fullScale; scale > 1; --scale) {
        const std::int64_t width = (std::int64_t{full.width()} * scale + 7) / 8;
        const std::int64_t height = (std::int64_t{full.height()} * scale + 7) / 8;
        if (width * height <= GreyPicture::searchPixels)
            return scale;
    }
    return 1;
}

} // namespace

GreyPicture::GreyPicture(std::span<const std::uint8_t> file) {
    // The length is capped because first() must not be asked for more bytes than a short file has.
    const FileFormat format =
        images::fileFormatOfHead(file.first(std::min(file.size(), images::fileHeadLength)));
    if (format == FileFormat::Jpeg) {
        m_jpeg = file;
        m_fullSize = images::readJpegSize(file);
        // Refused whole, as the other formats are, though only parts of it would be decoded at full size.
        if (!images::isWithinShownPixels(m_fullSize))
            throw images::tooLargeError(FileFormat::Jpeg, m_fullSize);
        m_orientation = images::jpegOrientation(file);
        const int scale = searchScale(m_fullSize);
        m_reduced = decodeJpegLuminance(file, scale);
        m_reduction = static_cast<double>(images::fullScale) / scale;
        return;
    }
    m_full = decodedWhole(file, format).convertToFormat(QImage::Format_Grayscale8);
    if (m_full.isNull())
        throw images::ImageError("Out of memory");
    m_fullSize = m_full.size();
    // Rounded up so that the copy stays within searchPixels: 12,000,000 pixels give sqrt(6), about
    // 2.45, so factor 3 and a ninth of the pixels.
    const auto factor = static_cast<int>(
        std::ceil(std::sqrt(static_cast<double>(pixelsOf(m_fullSize)) / static_cast<double>(searchPixels))));
    m_reduction = std::max(factor, 1);
    m_reduced = factor > 1 ? boxReduced(m_full, factor) : m_full;
}

// A non-empty m_jpeg marks the JPEG path. On the other path the region is clipped first, since
// QImage::copy would fill the area outside the picture with blank pixels.
QImage GreyPicture::fullRegion(QRect region) const {
    if (!m_jpeg.empty())
        return decodeJpegLuminance(m_jpeg, images::fullScale, region);
    return m_full.copy(region.intersected(m_full.rect()));
}

QPointF GreyPicture::shownPoint(QPointF stored) const {
    using images::Orientation;
    // These are the stored sides, so the quarter turns swap them: in a 4000 x 3000 picture
    // TurnedRight takes (100, 200) to (2800, 100).
    const double width = m_fullSize.width();
    const double height = m_fullSize.height();
    const double x = stored.x();
    const double y = stored.y();
    switch (m_orientation) {
    case Orientation::Upright:
        break;
    case Orientation::Mirrored:
        return {width - x, y};
    case Orientation::UpsideDown:
        return {width - x, height - y};
    case Orientation::MirroredUpsideDown:
        return {x, height - y};
    case Orientation::Transposed:
        return {y, x};
    case Orientation::TurnedRight:
        return {height - y, x};
    case Orientation::Transversed:
        return {height - y, width - x};
    case Orientation::TurnedLeft:
        return {y, width - x};
    }
    return stored;
}

} // namespace quelmora::barcode
