#pragma once

#include "images/ExifOrientation.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quelmora::images {

// A JPEG picture: keeps its file's bytes, which it writes back unchanged, and decodes them when an image is
// first needed, at the size the display needs, turned upright as its EXIF orientation says. The decode kept
// is shared by the copies of a picture and is filled by const calls: a picture and its copies belong to one
// thread at a time.
class JpegPicture {
public:
    // With one byte or more, reads the image header (throws ImageError) and the EXIF orientation; no bytes
    // give an empty picture.
    explicit JpegPicture(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

    std::span<const std::uint8_t> bytes() const { return *m_bytes; }
    bool isEmpty() const { return m_bytes->empty(); }
    // The size the picture shows at, upright.
    QSize size() const { return shownSize(m_storedSize, m_orientation); }
    Orientation orientation() const { return m_orientation; }

    // The whole image decoded at the smallest DCT scale that still covers `display`, upright. A decode at
    // that scale or larger is reused, by copies of this picture too. Throws ImageError on fatal decoding
    // errors.
    QImage imageCovering(QSize display) const;
    // True when imageCovering(display) needs no decoding, and so cannot fail.
    bool isDecodedFor(QSize display) const;
    // The DCT scale of the decode kept so far; 0 before the first.
    int decodedScale() const { return m_decoded->scale; }

private:
    struct Decoded {
        int scale = 0;
        QImage image;
    };
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
    QSize m_storedSize;
    Orientation m_orientation = Orientation::Upright;
    // A cache, filled by imageCovering() although that is const: what it holds never changes what the
    // picture is, only how soon it can be drawn.
    std::shared_ptr<Decoded> m_decoded = std::make_shared<Decoded>();
};

} // namespace quelmora::images
