/*
 * Lays out a BMP file in memory from the fields of a BmpFile, and packs pixel values into the
 * padded rows such a file stores. The fields are written as given, without checks, so a test can
 * produce a file that contradicts itself.
 */
#include "BmpFiles.h"

namespace quelmora::testfiles {
namespace {

// Writes the low `size` bytes of the value, lowest first: 2835 is 0x0B13 and goes out as 13 0B.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> BmpFile::bytes() const {
    const bool core = headerSize == 12;
    std::vector<std::uint32_t> allMasks;
    if (masks)
        allMasks.assign(masks->begin(), masks->end());
    if (alphaMask)
        allMasks.push_back(*alphaMask);
    const bool masksAfterHeader = !allMasks.empty() && headerSize < 52;
    const auto masksBytes = static_cast<std::uint32_t>(allMasks.size() * 4);
    // A 40-byte header followed by four masks puts the table at 14 + 40 + 16 = 70.
    const std::uint32_t tableAt = 14 + headerSize + (masksAfterHeader ? masksBytes : 0);
    const std::uint32_t pixelsAt =
        pixelOffset.value_or(tableAt + static_cast<std::uint32_t>(colours.size()) * (core ? 3 : 4));
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put(out, pixelsAt + static_cast<std::uint32_t>(pixels.size()), 4);
    put(out, 0, 4);
    put(out, pixelsAt, 4);
    put(out, headerSize, 4);
    if (core) {
        put(out, static_cast<std::uint32_t>(width), 2);
        put(out, static_cast<std::uint32_t>(height), 2);
        put(out, planes, 2);
        put(out, bitsPerPixel, 2);
    } else {
        put(out, static_cast<std::uint32_t>(width), 4);
        put(out, static_cast<std::uint32_t>(height), 4);
        put(out, planes, 2);
        put(out, bitsPerPixel, 2);
        put(out, compression, 4);
        put(out, static_cast<std::uint32_t>(pixels.size()), 4);
        put(out, 2835, 4);
        put(out, 2835, 4);
        put(out, coloursUsed, 4);
        put(out, 0, 4);
        // Masks inside the header start at byte 54, right behind the first 40 header bytes, so
        // they must be written before the padding below.
        if (!masksAfterHeader)
            for (const auto mask : allMasks)
                put(out, mask, 4);
        // Fills a longer header with zeros up to its stated size; a 40-byte one is already
        // complete.
        out.resize(14 + headerSize, 0);
        if (masksAfterHeader)
            for (const auto mask : allMasks)
                put(out, mask, 4);
    }
    for (const QRgb colour : colours) {
        out.push_back(static_cast<std::uint8_t>(qBlue(colour)));
        out.push_back(static_cast<std::uint8_t>(qGreen(colour)));
        out.push_back(static_cast<std::uint8_t>(qRed(colour)));
        if (!core)
            out.push_back(0);
    }
    // Changes nothing at the default offset. A larger pixelOffset leaves a gap of zeros, a smaller
    // one cuts off what was written.
    out.resize(pixelsAt, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<std::uint8_t> packRows(int width, int rows, int bitsPerPixel,
                                   const std::function<std::uint32_t(int x, int storedRow)>& value) {
    // Rounds up to whole groups of 32 bits: 7 pixels of 24 bits are 168 bits, so 24 bytes.
    const auto stride = static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
    std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(rows), 0);
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* line = out.data() + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, row);
            // Below 8 bits the leftmost pixel takes the highest bits: at 4 bits, x = 1 is shifted
            // by 0 into the low half. The values are or-ed in, so they must fit their bits.
            const int bit = x * bitsPerPixel;
            if (bitsPerPixel < 8)
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bitsPerPixel - bit % 8));
            else
                for (int i = 0; i < bitsPerPixel / 8; ++i)
                    line[bit / 8 + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    return out;
}

} // namespace quelmora::testfiles
