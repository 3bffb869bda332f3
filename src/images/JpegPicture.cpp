/*
 * Reads a JPEG's size and orientation up front and puts off decoding its pixels until a display
 * size is known.
 */
#include "images/JpegPicture.h"

#include "images/JpegDecoder.h"

namespace quelmora::images {

JpegPicture::JpegPicture(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : m_bytes(std::move(bytes)) {
    if (!m_bytes->empty()) {
        m_storedSize = readJpegSize(*m_bytes);
        m_orientation = jpegOrientation(*m_bytes);
    }
}

bool JpegPicture::isDecodedFor(QSize display) const {
    return m_decoded->scale > 0 && m_decoded->scale >= coveringScale(size(), display);
}

QImage JpegPicture::imageCovering(QSize display) const {
    const int scale = coveringScale(size(), display);
    // A kept scale of 2 serves requests for 1 or 2; a request for 4 decodes again and replaces it.
    if (m_decoded->scale < scale)
        *m_decoded = {scale, shownImage(decodeJpeg(*m_bytes, scale), m_orientation)};
    return m_decoded->image;
}

} // namespace quelmora::images
