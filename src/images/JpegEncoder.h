#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace quelmora::images {

// A JPEG file of `image` at `quality` (1 to 100), with libjpeg's defaults otherwise: baseline, 4:2:0, no
// metadata. Any format is taken; a picture with alpha is composited first (see opaqueSrgb), since JPEG has
// none. Throws ImageError "JPEG error #%d".
std::vector<std::uint8_t> encodeJpeg(const QImage& image, int quality);

// A JPEG file compressed by libjpeg from the rows `fillRow` writes (`components` bytes a pixel, in `space`),
// with the parameters `configure` sets on libjpeg's defaults. Throws ImageError "JPEG error #%d".
std::vector<std::uint8_t> compressJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                       const std::function<void(jpeg_compress_struct&)>& configure,
                                       const std::function<void(int y, std::uint8_t* row)>& fillRow);

} // namespace quelmora::images
