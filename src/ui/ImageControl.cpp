#include "ui/ImageControl.h"

#include "images/ImageError.h"
#include "images/ImageText.h"

#include <QPainter>

namespace quelmora::ui {

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent) {}

void ImageControl::setPicture(images::Picture picture) {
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
    target.setPicture(images::pictureFromBase64(text, target.size()));
}

} // namespace quelmora::ui
