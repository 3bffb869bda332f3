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
    // Sets `picture` with its drawing over the control already made (see pictureDrawnOver), as work away from
    // the window's thread can make it; a drawing for another size is made again when painting.
    void setPicture(images::Picture picture, QImage drawing);
    void clear();
    const images::Picture& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateOpacity();

    images::Picture m_picture;
    QImage m_stretched;
    QSize m_stretchedFor; // the control size m_stretched was made for; invalid when it must be made again
};

// What an image control of `size` draws for `picture`: the picture stretched over the whole size, null when
// there is nothing to draw. A JPEG not yet decoded for that size is decoded here; one that can't be gives
// null.
QImage pictureDrawnOver(const images::Picture& picture, QSize size);

class StagedPicture;

// Shows image text in `target`, JPEG first, then BMP. Throws ImageError on failure; `target` then keeps the
// picture it had. Where `staged` holds the very picture the text would give, that picture is shown.
void LoadPictureFromBase64(std::string_view text, ImageControl& target,
                           const StagedPicture* staged = nullptr);

} // namespace quelmora::ui
