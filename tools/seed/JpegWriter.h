#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace quelmora::seed {

// A JPEG file compressed by libjpeg from the rows `fillRow` writes (`components` bytes a pixel, in `space`),
// with the parameters `configure` sets on libjpeg's defaults.
std::vector<std::uint8_t> compressJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                       const std::function<void(jpeg_compress_struct&)>& configure,
                                       const std::function<void(int y, std::uint8_t* row)>& fillRow);

} // namespace quelmora::seed
