/*
 * Draws made-up pictures in memory and encodes them as BMP. drawProduct paints a gradient
 * background, one outline chosen by number and a label panel, with no randomness. drawPhoto
 * derives its hue, circles and grain from the seed, with separate generators for circles and
 * grain. encodeBmp converts a QImage to 24-bit pixels and writes the headers and rows by hand.
 */
#include "seed/SamplePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdlib>
#include <random>

namespace quelmora::seed {
namespace {

// Lowest byte first: 54 in four bytes is 36 00 00 00. `bytes` may be at most 4, the width of the
// value.
void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Places the parts as fractions of the area's size around its centre, so a shape scales with the
// picture, while corner radii stay in pixels. A number without a case of its own gives the bottle.
QPainterPath productOutline(int shape, const QRectF& area) {
    QPainterPath path;
    const qreal w = area.width();
    const qreal h = area.height();
    const QPointF c = area.center();
    switch (shape) {
    case 1: // jar
        path.addRoundedRect(QRectF(c.x() - w * 0.32, c.y() - h * 0.05, w * 0.64, h * 0.36), 18, 18);
        path.addRoundedRect(QRectF(c.x() - w * 0.34, c.y() - h * 0.16, w * 0.68, h * 0.12), 8, 8);
        break;
    case 2: // tube
        // On a 900 by 1200 picture the tube runs from y 240 to y 960, narrowing from 324 to 180
        // pixels, and the cap starts where it ends.
        path.moveTo(c.x() - w * 0.18, c.y() - h * 0.30);
        path.lineTo(c.x() + w * 0.18, c.y() - h * 0.30);
        path.lineTo(c.x() + w * 0.10, c.y() + h * 0.30);
        path.lineTo(c.x() - w * 0.10, c.y() + h * 0.30);
        path.closeSubpath();
        path.addRoundedRect(QRectF(c.x() - w * 0.08, c.y() + h * 0.30, w * 0.16, h * 0.08), 4, 4);
        break;
    case 3: // lipstick
        path.addRoundedRect(QRectF(c.x() - w * 0.10, c.y() - h * 0.02, w * 0.20, h * 0.36), 6, 6);
        path.moveTo(c.x() - w * 0.07, c.y() - h * 0.02);
        path.lineTo(c.x() - w * 0.07, c.y() - h * 0.22);
        path.lineTo(c.x() + w * 0.07, c.y() - h * 0.30);
        path.lineTo(c.x() + w * 0.07, c.y() - h * 0.02);
        path.closeSubpath();
        break;
    default: // bottle
        path.addRoundedRect(QRectF(c.x() - w * 0.22, c.y() - h * 0.18, w * 0.44, h * 0.52), 24, 24);
        path.addRect(QRectF(c.x() - w * 0.07, c.y() - h * 0.30, w * 0.14, h * 0.13));
        path.addRoundedRect(QRectF(c.x() - w * 0.10, c.y() - h * 0.38, w * 0.20, h * 0.09), 5, 5);
        break;
    }
    return path;
}

} // namespace

QImage drawProduct(const ProductLook& look, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, QColor(look.background).lighter(130));
    background.setColorAt(1, QColor(look.background));
    painter.fillRect(image.rect(), background);

    const QRectF area(0, 0, width, height);
    // At a width of 900 the gradient runs from x 270 to 630 with its highlight at 396. Beyond both
    // ends the end colours continue, which the wider jar shows.
    QLinearGradient body(area.left() + width * 0.3, 0, area.left() + width * 0.7, 0);
    const QColor colour(look.colour);
    body.setColorAt(0, colour.darker(140));
    body.setColorAt(0.35, colour.lighter(150));
    body.setColorAt(1, colour.darker(170));
    painter.setPen(QPen(colour.darker(220), 2));
    painter.setBrush(body);
    painter.drawPath(productOutline(look.shape, area));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawRoundedRect(QRectF(width * 0.36, height * 0.52, width * 0.28, height * 0.10), 4, 4);
    painter.end();
    return image;
}

QImage drawPhoto(std::uint32_t seed, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    {
        // The block ends the painter before the grain loop writes to the pixels directly.
        QPainter painter(&image);
        QRadialGradient light(width * 0.3, height * 0.3, width * 0.8);
        // The hue has to lie in 0 to 359: seed 10 gives 370 % 360 = 10.
        light.setColorAt(0, QColor::fromHsv(static_cast<int>(seed * 37 % 360), 60, 250));
        light.setColorAt(1, QColor::fromHsv(static_cast<int>(seed * 37 % 360), 200, 70));
        painter.fillRect(image.rect(), light);
        painter.setRenderHint(QPainter::Antialiasing);
        std::mt19937 shapes(seed);
        for (int i = 0; i < 12; ++i) {
            painter.setBrush(QColor::fromHsv(static_cast<int>(shapes() % 360), 120, 200, 140));
            painter.setPen(Qt::NoPen);
            // At a height of 1200 the radius is 100 to 499. The height must be at least 3, or the
            // remainder would be taken by zero.
            const int r = static_cast<int>(shapes() % static_cast<std::uint32_t>(height / 3)) + height / 12;
            painter.drawEllipse(QPoint(static_cast<int>(shapes() % static_cast<std::uint32_t>(width)),
                                       static_cast<int>(shapes() % static_cast<std::uint32_t>(height))),
                                r, r);
        }
    }
    std::minstd_rand grain(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One offset from -8 to 8 serves all three channels, so the grain changes brightness
            // far more than hue. The clamp keeps a sum such as 250 + 8 at 255.
            const int d = static_cast<int>(grain() % 17) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                           qBound(0, qBlue(p) + d, 255));
        }
    }
    return image;
}

std::vector<std::uint8_t> encodeBmp(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes and a stride of
    // 16.
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * height;
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, 54 + pixelBytes, 4);
    putLittleEndian(out, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, width, 4);
    // A positive height says that the bottom row comes first, which the loop below follows.
    putLittleEndian(out, height, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, pixelBytes, 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    for (int y = image.height() - 1; y >= 0; --y) {
        const std::uint8_t* line = image.constScanLine(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            // RGB888 holds red first, BMP blue first.
            out.push_back(line[3 * x + 2]);
            out.push_back(line[3 * x + 1]);
            out.push_back(line[3 * x]);
        }
        out.insert(out.end(), stride - width * 3, 0);
    }
    return out;
}

} // namespace quelmora::seed
