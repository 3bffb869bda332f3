#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <span>

namespace quelmora::barcode {

// The brightness of a JPEG picture as stored (before any EXIF orientation), decoded at `scale` eighths of its
// size (libjpeg's DCT scaling), into an 8-bit grey image. Only `region` is decoded when it is given (in the
// scaled picture's pixels, clipped to it): the rows below it are never read and the columns beside it never
// transformed, which makes a look at full resolution around a spot cheap. A colour picture gives its
// luminance channel as stored; a CMYK picture goes through the images layer's colour decoding. The pixel
// checks of the images layer hold before anything is allocated. Throws images::ImageError.
QImage decodeJpegLuminance(std::span<const std::uint8_t> jpeg, int scale, QRect region = {});

} // namespace quelmora::barcode
