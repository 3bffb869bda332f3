#pragma once

#include <QImage>
#include <QSize>
#include <string>

// Pictures of four coloured quadrants, which show at a glance how a picture was turned, mirrored or
// composited.
namespace quelmora::testfiles {

// Red top left, green top right, blue bottom left and yellow bottom right, in `format` (the colours are
// exact in every format with 5 bits a channel or more).
QImage quadrantImage(QSize size, QImage::Format format = QImage::Format_RGB32);

// The colours seen near the corners of `image`, top left, top right, bottom left, bottom right: R, G, B, Y
// for the quadrants' colours, W white, K black, and '?' for anything else.
std::string cornerColours(const QImage& image);

} // namespace quelmora::testfiles
