#pragma once

#include "images/JpegEncoder.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace quelmora::seed {

// What a product picture shows: a bottle in the product's colour on a soft background.
struct ProductLook {
    QRgb colour;
    QRgb background;
    int shape; // 0 bottle, 1 jar, 2 tube, 3 lipstick
};

QImage drawProduct(const ProductLook& look, int width, int height);
// A photo-like picture: smooth light with fine grain, so that it compresses like a real photo.
QImage drawPhoto(std::uint32_t seed, int width, int height);

// The tool's own JPEG encoder, which makes the sample pictures too.
using images::encodeJpeg;
// A 24-bit bottom-up BMP file.
std::vector<std::uint8_t> encodeBmp(const QImage& image);

} // namespace quelmora::seed
