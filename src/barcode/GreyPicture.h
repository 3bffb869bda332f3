#pragma once

#include "images/ExifOrientation.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <span>

namespace quelmora::barcode {

// A picture file as the barcode search sees it: the brightness of a reduced copy to search in, and the full
// resolution of any part on demand. A JPEG is reduced by libjpeg's DCT scaling as it is decoded, and only
// the part asked for is decoded at full size; the other formats are decoded whole by the images layer. The
// file's bytes must outlive the picture.
class GreyPicture {
public:
    // The most pixels the reduced copy has, unless the picture is that small already.
    static constexpr std::int64_t searchPixels = 2'000'000;

    // Throws images::ImageError for a file the images layer cannot decode, of an unknown format included,
    // and for one over the pixel cap, refused before its pixels are allocated.
    explicit GreyPicture(std::span<const std::uint8_t> file);

    const QImage& reduced() const { return m_reduced; }
    // Full-resolution pixels per reduced pixel, in each direction.
    double reduction() const { return m_reduction; }
    // The size of the picture as stored, at full resolution.
    QSize fullSize() const { return m_fullSize; }
    // The full-resolution pixels of `region` (in full-resolution pixels), clipped to the picture.
    QImage fullRegion(QRect region) const;
    // A point of the full-resolution picture as stored, in the pixels of the picture as it shows upright.
    QPointF shownPoint(QPointF stored) const;

private:
    std::span<const std::uint8_t> m_jpeg; // the file, when it is a JPEG: regions are decoded from it
    QImage m_full;                        // the whole picture at full resolution, for the other formats
    QImage m_reduced;
    double m_reduction = 1;
    QSize m_fullSize;
    images::Orientation m_orientation = images::Orientation::Upright;
};

} // namespace quelmora::barcode
