/*
 * Two encoders pass libjpeg settings and a row filler to compressJpeg, and the remaining functions
 * work on finished bytes without decoding them. The editing functions take their vector by value
 * and return the changed copy. Two of them find their place through segmentOffset, which walks the
 * chain of segments from byte 2, while withPadding inserts at byte 2 itself, so all need input
 * that begins with the two-byte start of image.
 */
#include "JpegFiles.h"

#include "images/JpegEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace quelmora::testfiles {

using images::compressJpeg;

std::vector<std::uint8_t>
encodeFourComponentJpeg(int width, int height, InkForm form, bool adobeMarker,
                        const std::function<std::array<std::uint8_t, 4>(int, int)>& stored) {
    const auto configure = [&](jpeg_compress_struct& compressor) {
        jpeg_set_colorspace(&compressor, form == InkForm::Ycck ? JCS_YCCK : JCS_CMYK);
        // By default libjpeg halves the two chroma components of YCCK in each direction; factors
        // of 1 keep every pixel's own values.
        for (int i = 0; i < compressor.num_components; ++i)
            compressor.comp_info[i].h_samp_factor = compressor.comp_info[i].v_samp_factor = 1;
        // Set after the colour space, which turns the marker on for both four-component forms.
        compressor.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
        jpeg_set_quality(&compressor, 100, TRUE);
    };
    return compressJpeg(width, height, 4, JCS_CMYK, configure, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            const auto inks = stored(x, y);
            std::copy(inks.begin(), inks.end(), row + 4 * x);
        }
    });
}

std::vector<std::uint8_t> encodeFlatGreyJpeg(int width, int height, std::uint8_t grey) {
    const auto configure = [](jpeg_compress_struct& compressor) {
        compressor.optimize_coding = TRUE;
        jpeg_simple_progression(&compressor);
    };
    return compressJpeg(width, height, 1, JCS_GRAYSCALE, configure,
                        [&](int, std::uint8_t* row) { std::fill_n(row, width, grey); });
}

// Throws when the chain meets a byte other than 0xFF or fewer than four bytes remain. Length bytes
// 0x01 0x02 mean 258, so the next marker is 260 bytes further on.
std::size_t segmentOffset(const std::vector<std::uint8_t>& jpeg, std::initializer_list<std::uint8_t> codes) {
    // After the start of image, each segment is a marker and a big-endian length that counts itself.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;
         at += 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]))
        if (std::find(codes.begin(), codes.end(), jpeg[at + 1]) != codes.end())
            return at;
    throw std::runtime_error("no such segment");
}

std::vector<std::uint8_t> withClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    const std::size_t frame = segmentOffset(jpeg, {0xC0, 0xC1, 0xC2});
    // Height comes before width, high byte first: a width of 1000 is 0x03E8 and is written as
    // 0x03, 0xE8. Bits above the sixteenth are dropped.
    jpeg.at(frame + 5) = static_cast<std::uint8_t>(height >> 8);
    jpeg.at(frame + 6) = static_cast<std::uint8_t>(height);
    jpeg.at(frame + 7) = static_cast<std::uint8_t>(width >> 8);
    jpeg.at(frame + 8) = static_cast<std::uint8_t>(width);
    return jpeg;
}

std::vector<std::uint8_t> withUndefinedScanTables(std::vector<std::uint8_t> jpeg) {
    // The scan header: length, component count, then each component's id and its DC and AC table numbers.
    const std::size_t scan = segmentOffset(jpeg, {0xDA});
    // Offset 6 is the first component's table byte; its two halves choose DC table 3 and AC table
    // 3.
    jpeg.at(scan + 6) = 0x33;
    return jpeg;
}

std::vector<std::uint8_t> withPadding(std::vector<std::uint8_t> jpeg, std::size_t size) {
    constexpr std::size_t largestSegment = 0xFFFF;
    while (jpeg.size() < size) {
        // The length leaves out the two marker bytes. A gap of 100000 takes a segment of 65537
        // bytes and then one of 34463; a gap of 1 still takes 4 bytes, so the result can pass
        // `size` by up to 3.
        const std::size_t length = std::clamp<std::size_t>(size - jpeg.size(), 4, largestSegment + 2) - 2;
        std::vector<std::uint8_t> comment(length + 2, ' ');
        comment[0] = 0xFF;
        comment[1] = 0xFE;
        comment[2] = static_cast<std::uint8_t>(length >> 8);
        comment[3] = static_cast<std::uint8_t>(length);
        jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    }
    return jpeg;
}

} // namespace quelmora::testfiles
