#include "ui/StagedPicture.h"

#include "images/Base64.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegDecoder.h"
#include "ui/ImageControl.h"
#include "ui/WorkDone.h"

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
    forgetPrepared();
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

void StagedPicture::noteEncoded(const images::Picture& source, std::shared_ptr<const std::string> text) {
    const images::JpegPicture* encoded = source.jpeg();
    const images::JpegPicture* prepared = m_prepared.jpeg();
    // Pictures never change their bytes: the same bytes in memory are the same picture.
    if (encoded != nullptr && prepared != nullptr && encoded->bytes().data() == prepared->bytes().data() &&
        encoded->bytes().size() == prepared->bytes().size())
        m_preparedText = std::move(text);
}

void StagedPicture::forgetPrepared() {
    m_prepared = {};
    m_preparedText.reset();
}

void StagedPicture::show(std::shared_ptr<const std::string> text, ImageControl& target) {
    m_text.reset();
    m_picture = {};
    const images::Picture prepared = std::exchange(m_prepared, {});
    const QSize display = target.size();
    images::Picture picture;
    if (text == std::exchange(m_preparedText, {}) && prepared.isDecodedFor(display))
        picture = prepared;
    else
        // Reading a photo's text back takes longer than a frame, even only to compare it with the prepared
        // one.
        runAwayFromWindow([&picture, &prepared, &text, display] {
            picture = holdsPrepared(prepared, *text, display) ? prepared
                                                              : images::pictureFromBase64(*text, display);
        });
    m_text = std::move(text);
    m_picture = picture;
    target.setPicture(std::move(picture));
}

const images::Picture* StagedPicture::pictureFor(std::string_view text, QSize display) const {
    const images::JpegPicture* jpeg = m_picture.jpeg();
    if (jpeg == nullptr)
        return nullptr;
    // The preview shows the staging text itself once it found the stored text equal to it: no need to
    // compare its millions of characters again.
    const bool isKeptText = text.data() == m_text->data() && text.size() == m_text->size();
    if (!isKeptText && *m_text != text)
        return nullptr;
    return jpeg->decodedScale() == images::coveringScale(jpeg->size(), display) ? &m_picture : nullptr;
}

} // namespace quelmora::ui
