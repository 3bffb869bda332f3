/*
 * Builds the bytes of an Exif segment that holds one orientation tag, and splices such a segment
 * into a finished JPEG. The TIFF part is written value by value in the chosen byte order, then
 * prefixed with the Exif mark. Splicing finds the JPEG's first segment and inserts the new one
 * right behind it.
 */
#include "ExifSegments.h"

#include "JpegFiles.h"

namespace quelmora::testfiles {
namespace {

class Writer {
public:
    explicit Writer(ByteOrder order)
        : m_order(order) {}
    void u16(std::uint32_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    std::vector<std::uint8_t> bytes;

private:
    void put(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            // For 0x0112 in two bytes, Intel shifts by 0 then 8 and gives 12 01; Motorola shifts
            // by 8 then 0 and gives 01 12.
            const int shift = m_order == ByteOrder::Intel ? 8 * i : 8 * (size - 1 - i);
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    ByteOrder m_order;
};

} // namespace

std::vector<std::uint8_t> exifWithOrientation(std::uint16_t value, ByteOrder order, std::uint16_t type) {
    Writer tiff(order);
    tiff.bytes =
        order == ByteOrder::Intel ? std::vector<std::uint8_t>{'I', 'I'} : std::vector<std::uint8_t>{'M', 'M'};
    tiff.u16(42);
    tiff.u32(8); // the first directory follows the header
    tiff.u16(1); // one entry
    tiff.u16(0x0112);
    tiff.u16(type);
    tiff.u32(1);
    // A value of up to four bytes is held in the entry itself, left-aligned.
    if (type == 3) {
        tiff.u16(value);
        tiff.u16(0);
    } else {
        tiff.u32(value);
    }
    tiff.u32(0); // no next directory
    // The TIFF part is built apart from this prefix because its offsets, such as the 8 above,
    // count from its own byte-order mark.
    std::vector<std::uint8_t> contents{'E', 'x', 'i', 'f', 0, 0};
    contents.insert(contents.end(), tiff.bytes.begin(), tiff.bytes.end());
    return contents;
}

std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg,
                                   const std::vector<std::uint8_t>& contents) {
    const std::size_t first = segmentOffset(jpeg, {0xE0});
    // A segment's length counts its own two bytes but not the marker: a length of 16 at offset 2
    // ends the segment at 2 + 2 + 16 = 20.
    const std::size_t afterFirst =
        first + 2 + static_cast<std::size_t>(jpeg.at(first + 2) << 8 | jpeg.at(first + 3));
    // JPEG lengths are big-endian whatever order the TIFF part uses, and hold 16 bits, so contents
    // may have at most 65,533 bytes.
    const std::size_t length = contents.size() + 2;
    std::vector<std::uint8_t> segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), contents.begin(), contents.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(afterFirst), segment.begin(), segment.end());
    return jpeg;
}

} // namespace quelmora::testfiles
