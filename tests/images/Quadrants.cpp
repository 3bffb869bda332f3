/*
 * One function paints four flat quadrants and the other samples a point in each and turns it back
 * into a letter. Both use the same colour table, so a test can compare a short string: an
 * untouched picture reads "RGBY" and one mirrored left to right "GRYB".
 */
#include "Quadrants.h"

#include <QPainter>
#include <array>
#include <utility>

namespace quelmora::testfiles {
namespace {

// Any two entries differ by far more than twice the tolerance in some channel, so a pixel matches
// at most one and their order does not matter.
const std::array<std::pair<char, QRgb>, 6> namedColours{{
    {'R', qRgb(230, 40, 40)},
    {'G', qRgb(40, 200, 60)},
    {'B', qRgb(40, 60, 220)},
    {'Y', qRgb(240, 220, 40)},
    {'W', qRgb(255, 255, 255)},
    {'K', qRgb(0, 0, 0)},
}};

QRgb named(char letter) {
    for (const auto& [name, colour] : namedColours)
        if (name == letter)
            return colour;
    return 0;
}

// Lossy coding moves a flat colour by a few steps; the named colours are far further apart than this.
constexpr int tolerance = 24;

char nameOf(QRgb colour) {
    for (const auto& [name, named] : namedColours)
        if (std::abs(qRed(colour) - qRed(named)) <= tolerance &&
            std::abs(qGreen(colour) - qGreen(named)) <= tolerance &&
            std::abs(qBlue(colour) - qBlue(named)) <= tolerance)
            return name;
    return '?';
}

} // namespace

QImage quadrantImage(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_RGB32);
    // Halves round down and the right and bottom quadrants take the spare pixel: a width of 5
    // splits into 2 and 3.
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, QColor(named('R')));
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, QColor(named('G')));
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, QColor(named('B')));
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     QColor(named('Y')));
    painter.end();
    return image.convertToFormat(format);
}

std::string cornerColours(const QImage& image) {
    // A quarter of the way into each quadrant, away from the edges where chroma subsampling blurs.
    const int left = image.width() / 8;
    const int right = image.width() - 1 - image.width() / 8;
    const int top = image.height() / 8;
    const int bottom = image.height() - 1 - image.height() / 8;
    return {nameOf(image.pixel(left, top)), nameOf(image.pixel(right, top)),
            nameOf(image.pixel(left, bottom)), nameOf(image.pixel(right, bottom))};
}

} // namespace quelmora::testfiles
