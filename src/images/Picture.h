#pragma once

#include "images/Bitmap.h"
#include "images/JpegPicture.h"

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace quelmora::images {

enum class PictureKind { None, Jpeg, Bitmap, Png, Icon, Metafile, Tiff };

// What an image control holds: nothing, a JPEG picture, a bitmap, or the bytes of a picture file of another
// kind, kept as read (those are written back but never shown). Copies are cheap and share their data.
class Picture {
public:
    Picture() = default;
    explicit Picture(JpegPicture jpeg);
    explicit Picture(Bitmap bitmap);
    // A picture file of one of the other kinds (PNG, icon, metafile, TIFF).
    Picture(PictureKind kind, std::vector<std::uint8_t> fileBytes);

    PictureKind kind() const { return m_kind; }
    // The JPEG picture this is, or null for the other kinds.
    const JpegPicture* jpeg() const { return std::get_if<JpegPicture>(&m_content); }
    // True when there is nothing to show.
    bool isEmpty() const;
    // The picture's file form: a JPEG's own bytes, a bitmap written as a BMP file, other kinds as read.
    std::vector<std::uint8_t> fileBytes() const;
    // The length of fileBytes(), without a copy of a JPEG's megabytes.
    std::size_t fileSize() const;
    // The size the picture shows at, upright; empty when there is nothing to show.
    QSize size() const;
    // The image to draw into a display of `display` pixels; null when there is nothing to show. A JPEG is
    // decoded here (at the smallest DCT scale that covers `display`) and throws ImageError on fatal errors.
    QImage imageCovering(QSize display) const;
    // True when imageCovering(display) gives an image without decoding anything.
    bool isDecodedFor(QSize display) const;

private:
    PictureKind m_kind = PictureKind::None;
    std::variant<std::monostate, JpegPicture, std::shared_ptr<const Bitmap>,
                 std::shared_ptr<const std::vector<std::uint8_t>>>
        m_content;
};

} // namespace quelmora::images
