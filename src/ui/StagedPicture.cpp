#include "ui/StagedPicture.h"

#include "images/ImageText.h"
#include "images/JpegDecoder.h"
#include "ui/ImageControl.h"

namespace quelmora::ui {

void StagedPicture::show(std::shared_ptr<const std::string> text, ImageControl& target) {
    m_text.reset();
    m_picture = {};
    images::Picture picture = images::pictureFromBase64(*text, target.size());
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
