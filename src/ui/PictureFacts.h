#pragma once

#include "images/Picture.h"

#include <QString>
#include <cstdint>

class QLabel;

namespace quelmora::ui {

class ImageControl;

// What a picture is, in one line: its kind, its size in pixels and the size of its file, as in
// "JPEG 3024×4032 · 2,1 MB". Empty when there is no picture.
QString pictureFacts(const images::Picture& picture);

// A file's size as the user reads it, in Brazilian Portuguese: "512 bytes", "9,1 KB", "2,1 MB".
QString byteSizeText(std::uint64_t bytes);

// Keeps a label on the facts of the picture an image control shows. follow() describes it again when the
// control holds another picture than the one described.
class PictureFactsLine {
public:
    PictureFactsLine(QLabel& label, const ImageControl& control);
    void follow();

private:
    QLabel& m_label;
    const ImageControl& m_control;
    // Kept so that its data, by which a picture is told from another, cannot be taken by a new one.
    images::Picture m_described;
};

} // namespace quelmora::ui
