#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Builds JPEG files with libjpeg, so that tests can make the kinds of file the decoder meets in the wild.
namespace quelmora::testfiles {

// How a four-component JPEG stores its inks. Only Adobe's APP14 marker tells YCCK from CMYK; files that
// carry it store inverted inks (255 is no ink), as Adobe's programs write them.
enum class InkForm { Cmyk, Ycck };

// A JPEG of the four values `stored` gives each pixel, written as they are (libjpeg turns them into YCCK
// and back for that form); quality 100 with every component at full resolution.
std::vector<std::uint8_t>
encodeFourComponentJpeg(int width, int height, InkForm form, bool adobeMarker,
                        const std::function<std::array<std::uint8_t, 4>(int, int)>& stored);

} // namespace quelmora::testfiles
