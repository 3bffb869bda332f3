/*
 * Answers the same questions for each kind of picture by looking at which alternative the variant
 * holds. JPEG calls go on to JpegPicture, bitmaps answer from their image, and files of other
 * kinds only give back their bytes.
 */
#include "images/Picture.h"

#include "images/BmpCodec.h"

namespace quelmora::images {
namespace {

using OtherFileBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using SharedBitmap = std::shared_ptr<const Bitmap>;

} // namespace

Picture::Picture(JpegPicture jpeg)
    : m_kind(PictureKind::Jpeg)
    , m_content(std::move(jpeg)) {}

Picture::Picture(Bitmap bitmap)
    : m_kind(PictureKind::Bitmap)
    , m_content(std::make_shared<const Bitmap>(std::move(bitmap))) {}

Picture::Picture(PictureKind kind, std::vector<std::uint8_t> fileBytes)
    : m_kind(kind)
    , m_content(std::make_shared<const std::vector<std::uint8_t>>(std::move(fileBytes))) {}

bool Picture::isEmpty() const {
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return jpeg->isEmpty();
    if (const auto* bitmap = std::get_if<SharedBitmap>(&m_content))
        return (*bitmap)->isEmpty();
    // Other kinds count as empty even when they hold bytes, because emptiness here means nothing
    // to show.
    return true;
}

std::vector<std::uint8_t> Picture::fileBytes() const {
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return {jpeg->bytes().begin(), jpeg->bytes().end()};
    if (const auto* bitmap = std::get_if<SharedBitmap>(&m_content))
        return writeBmp(**bitmap);
    if (const auto* other = std::get_if<OtherFileBytes>(&m_content))
        return **other;
    return {};
}

std::size_t Picture::fileSize() const {
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return jpeg->bytes().size();
    // A bitmap is written out as a whole BMP just to be measured, so this is not a cheap call for
    // one.
    return fileBytes().size();
}

QSize Picture::size() const {
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return jpeg->size();
    if (const auto* bitmap = std::get_if<SharedBitmap>(&m_content))
        return (*bitmap)->image.size();
    return {};
}

bool Picture::isDecodedFor(QSize display) const {
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return jpeg->isDecodedFor(display);
    return !isEmpty();
}

QImage Picture::imageCovering(QSize display) const {
    // Also keeps a JPEG without bytes away from the decoder, which would throw on it.
    if (isEmpty())
        return {};
    if (const auto* jpeg = std::get_if<JpegPicture>(&m_content))
        return jpeg->imageCovering(display);
    // Cannot throw: past the two tests above, a bitmap is the one alternative left.
    return std::get<SharedBitmap>(m_content)->image;
}

} // namespace quelmora::images
