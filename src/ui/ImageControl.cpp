#include "ui/ImageControl.h"

#include "images/ImageError.h"
#include "images/ImageText.h"
#include "ui/StagedPicture.h"

#include <QPainter>

namespace quelmora::ui {

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent) {}

void ImageControl::setPicture(images::Picture picture) {
    // Clearing a control that holds no picture changes nothing.
    if (picture.kind() == images::PictureKind::None && m_picture.kind() == images::PictureKind::None)
        return;
    setPicture(std::move(picture), QImage());
}

void ImageControl::setPicture(images::Picture picture, QImage drawing) {
    m_picture = std::move(picture);
    const bool drawnForThisSize = !drawing.isNull() && drawing.size() == size();
    m_stretched = drawnForThisSize ? std::move(drawing) : QImage();
    m_stretchedFor = drawnForThisSize ? size() : QSize();
    updateOpacity();
    update();
}

// A picture ready to be drawn covers the whole control, and what lies beneath need not be painted while it is
// shown. Without one, or while it is still to be decoded (which may fail), the control shows what is beneath.
void ImageControl::updateOpacity() {
    setAttribute(Qt::WA_OpaquePaintEvent, m_picture.isDecodedFor(size()));
}

void ImageControl::resizeEvent(QResizeEvent* event) {
    updateOpacity();
    QWidget::resizeEvent(event);
}

void ImageControl::clear() {
    setPicture({});
}

QImage pictureDrawnOver(const images::Picture& picture, QSize size) {
    QImage image;
    try {
        image = picture.imageCovering(size);
    } catch (const images::ImageError&) {
        // A JPEG loaded from a file is decoded only when it is first drawn; one that can't be is not drawn.
        return {};
    }
    if (image.isNull())
        return {};
    // Bilinear filtering draws a picture that is smaller than the control, or larger by less than half (a
    // JPEG is decoded to that), as smoothly as averaging would, in about half the time. A picture more than
    // twice the control's size (a large bitmap) is averaged down, as filtering would skip pixels.
    if (image.width() > 2 * size.width() || image.height() > 2 * size.height())
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    QImage stretched(size, QImage::Format_RGB32);
    QPainter painter(&stretched);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt's raster engine hands a drawing of 96 lines or more to its thread pool and waits for it. Waking
    // those threads takes longer than drawing a preview, and they compete for the cores with a local database
    // server: the picture is drawn in bands short enough to be drawn on this thread. Each band samples the
    // picture exactly as one whole drawing would.
    constexpr int bandHeight = 64;
    for (int top = 0; top < stretched.height(); top += bandHeight) {
        painter.setClipRect(0, top, stretched.width(), bandHeight);
        painter.drawImage(stretched.rect(), image);
    }
    return stretched;
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (m_stretchedFor != size()) {
        m_stretched = pictureDrawnOver(m_picture, size());
        m_stretchedFor = size();
    }
    if (!m_stretched.isNull())
        QPainter(this).drawImage(0, 0, m_stretched);
    updateOpacity();
}

void LoadPictureFromBase64(std::string_view text, ImageControl& target, const StagedPicture* staged) {
    if (const images::Picture* kept = staged ? staged->pictureFor(text, target.size()) : nullptr)
        target.setPicture(*kept);
    else
        target.setPicture(images::pictureFromBase64(text, target.size()));
}

} // namespace quelmora::ui
