#pragma once

#include "images/Picture.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

namespace quelmora::ui {

// An image control: draws its picture stretched over its whole area, the aspect ratio not kept, and nothing
// while it has no picture. A JPEG is decoded at the smallest scale that covers the control, and again at a
// larger one when the control grows past it.
class ImageControl : public QWidget {
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);

    void setPicture(images::Picture picture);
    void clear();
    const images::Picture& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateOpacity();
    QImage stretchedPicture() const;

    images::Picture m_picture;
    QImage m_stretched;
    QSize m_stretchedFor; // the control size m_stretched was made for; invalid when it must be made again
};

// Shows image text in `target`, JPEG first, then BMP. Throws ImageError on failure; `target` then keeps the
// picture it had.
void LoadPictureFromBase64(std::string_view text, ImageControl& target);

// LoadPictureFromBase64 for the staging text of an attach, which also keeps the JPEG picture it gives with
// that text. Image text equal to it byte for byte, shown where the kept decode is the one the display needs,
// then gets that picture instead of a decode that would give the same: the listing preview reading back the
// picture just stored. Only the last such picture is kept.
void LoadPictureFromStagingText(std::shared_ptr<const std::string> text, ImageControl& target);

} // namespace quelmora::ui
