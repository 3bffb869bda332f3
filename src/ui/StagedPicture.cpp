#include "ui/StagedPicture.h"

#include "images/Base64.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegDecoder.h"
#include "ui/ImageControl.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quelmora::ui {
namespace {

// Whether `prepared` is the picture `text` holds, already decoded as a display of `display` needs it.
bool holdsPrepared(const images::Picture& prepared, std::string_view text, QSize display) {
    const images::JpegPicture* jpeg = prepared.jpeg();
    if (jpeg == nullptr || !prepared.isDecodedFor(display) ||
        images::encodedLength(jpeg->bytes().size()) != text.size())
        return false;
    const std::vector<std::uint8_t> bytes = images::DecodeBase64(text);
    return std::equal(bytes.begin(), bytes.end(), jpeg->bytes().begin(), jpeg->bytes().end());
}

} // namespace

void StagedPicture::prepare(images::Picture picture, QSize display) {
    m_prepared = {};
    if (picture.jpeg() == nullptr || picture.isEmpty())
        return;
    try {
        static_cast<void>(picture.imageCovering(display));
    } catch (const images::ImageError&) {
        // The show decodes it again and reports the error where it always has.
        return;
    }
    m_prepared = std::move(picture);
}

void StagedPicture::forgetPrepared() {
    m_prepared = {};
}

void StagedPicture::show(std::shared_ptr<const std::string> text, ImageControl& target) {
    m_text.reset();
    m_picture = {};
    const images::Picture prepared = std::exchange(m_prepared, {});
    images::Picture picture = holdsPrepared(prepared, *text, target.size())
                                  ? prepared
                                  : images::pictureFromBase64(*text, target.size());
    m_text = std::move(text);
    m_picture = picture;
    target.setPicture(std::move(picture));
}

const images::Picture* StagedPicture::pictureFor(std::string_view text, QSize display) const {
    const images::JpegPicture* jpeg = m_picture.jpeg();
    if (jpeg == nullptr || *m_text != text)
        return nullptr;
    return jpeg->decodedScale() == images::coveringScale(jpeg->size(), display) ? &m_picture : nullptr;
}

} // namespace quelmora::ui
