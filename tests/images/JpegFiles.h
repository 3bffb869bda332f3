#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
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

// A picture of one grey, as small as Huffman coding makes it: progressive, with optimised tables.
std::vector<std::uint8_t> encodeFlatGreyJpeg(int width, int height, std::uint8_t grey);

// The offset of the first segment before the scan data whose marker (the byte after 0xFF) is one of `codes`.
std::size_t segmentOffset(const std::vector<std::uint8_t>& jpeg, std::initializer_list<std::uint8_t> codes);

// `jpeg` with its frame header claiming `width` x `height` pixels.
std::vector<std::uint8_t> withClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height);

// `jpeg` with its first scan naming Huffman tables it never defines: its header reads fine, and decoding
// fails as it starts, before any row.
std::vector<std::uint8_t> withUndefinedScanTables(std::vector<std::uint8_t> jpeg);

// `jpeg` with comment segments after its start of image, so that it takes at least `size` bytes.
std::vector<std::uint8_t> withPadding(std::vector<std::uint8_t> jpeg, std::size_t size);

} // namespace quelmora::testfiles
