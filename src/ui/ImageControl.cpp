#include "ui/ImageControl.h"

#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegDecoder.h"

#include <QPainter>

namespace quelmora::ui {
namespace {

// The picture last decoded from a staging text, successfully, and that text.
struct StagedPicture {
    std::shared_ptr<const std::string> text;
    images::Picture picture;
};

StagedPicture& lastStaged() {
    static StagedPicture staged;
    return staged;
}

// Decoding `text` for `display` would give the staged picture when the text is the same, compared whole, and
// the display needs the very decode the picture holds: the same bytes decoded at the same DCT scale.
const images::Picture* stagedPictureFor(std::string_view text, QSize display) {
    const StagedPicture& staged = lastStaged();
    const images::JpegPicture* jpeg = staged.picture.jpeg();
    if (jpeg == nullptr || *staged.text != text)
        return nullptr;
    return jpeg->decodedScale() == images::coveringScale(jpeg->size(), display) ? &staged.picture : nullptr;
}

} // namespace

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent) {}

void ImageControl::setPicture(images::Picture picture) {
    // Clearing a control that holds no picture changes nothing.
    if (picture.kind() == images::PictureKind::None && m_picture.kind() == images::PictureKind::None)
        return;
    m_picture = std::move(picture);
    m_stretchedFor = QSize();
    update();
}

void ImageControl::clear() {
    setPicture({});
}

QPixmap ImageControl::stretchedPicture() const {
    try {
        const QImage image = m_picture.imageCovering(size());
        if (image.isNull())
            return {};
        return QPixmap::fromImage(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } catch (const images::ImageError&) {
        // A JPEG loaded from a file is decoded only when it is first drawn; one that can't be is not drawn.
        return {};
    }
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (m_stretchedFor != size()) {
        m_stretched = stretchedPicture();
        m_stretchedFor = size();
    }
    if (!m_stretched.isNull())
        QPainter(this).drawPixmap(0, 0, m_stretched);
}

void LoadPictureFromBase64(std::string_view text, ImageControl& target) {
    if (const images::Picture* staged = stagedPictureFor(text, target.size()))
        target.setPicture(*staged);
    else
        target.setPicture(images::pictureFromBase64(text, target.size()));
}

void LoadPictureFromStagingText(std::shared_ptr<const std::string> text, ImageControl& target) {
    lastStaged() = {};
    images::Picture picture = images::pictureFromBase64(*text, target.size());
    lastStaged() = {std::move(text), picture};
    target.setPicture(std::move(picture));
}

} // namespace quelmora::ui
