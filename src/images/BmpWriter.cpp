/*
 * Builds the bytes of a BMP file from a Bitmap. A run-length source is returned from its kept copy
 * and an empty bitmap gives no bytes. For the rest, writeBmp works out the size of each part
 * first, because the headers state the file size and pixel offset before those parts are written;
 * LittleEndianWriter then appends the parts in file order.
 */
#include "images/BmpCodec.h"

namespace quelmora::images {
namespace {

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::size_t capacity) { m_bytes.reserve(capacity); }

    void u16(std::uint32_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    void bytes(std::span<const std::uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    // Lowest byte first: 0x1234 with size 2 appends 0x34, then 0x12.
    void put(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> m_bytes;
};

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t bitFieldsCompression = 3;

} // namespace

std::vector<std::uint8_t> writeBmp(const Bitmap& bitmap) {
    // Comes first because readBmp gives such a bitmap an image but no rows, so the code below
    // would have nothing to copy.
    if (!bitmap.compressedFile.empty())
        return bitmap.compressedFile;
    if (bitmap.isEmpty())
        return {};
    const bool core = bitmap.headerForm == Bitmap::HeaderForm::Core;
    const std::uint32_t headerSize = core ? 12 : 40;
    const bool writesMasks = !core && bitmap.colourMasks && bitmap.bitsPerPixel > 8;
    const auto tableBytes = static_cast<std::uint32_t>(bitmap.colours.size() * (core ? 3 : 4));
    // A core file with 256 colours starts its pixels at 14 + 12 + 768 = 794, a 16-bit picture with
    // masks at 14 + 40 + 12 = 66.
    const std::uint32_t pixelsAt = fileHeaderSize + headerSize + (writesMasks ? 12 : 0) + tableBytes;
    const auto stride = static_cast<std::size_t>(bmpRowStride(bitmap.width(), bitmap.bitsPerPixel));
    const auto height = static_cast<std::size_t>(bitmap.height());
    const auto pixelBytes = static_cast<std::uint32_t>(stride * height);

    LittleEndianWriter out(pixelsAt + pixelBytes);
    out.u16('B' | ('M' << 8));
    out.u32(pixelsAt + pixelBytes);
    out.u32(0);
    out.u32(pixelsAt);
    out.u32(headerSize);
    if (core) {
        out.u16(static_cast<std::uint32_t>(bitmap.width()));
        out.u16(static_cast<std::uint32_t>(bitmap.height()));
        out.u16(1);
        out.u16(static_cast<std::uint32_t>(bitmap.bitsPerPixel));
    } else {
        out.u32(static_cast<std::uint32_t>(bitmap.width()));
        // A positive height declares bottom-up rows, matching the last loop, even when the source
        // was top-down.
        out.u32(static_cast<std::uint32_t>(bitmap.height()));
        out.u16(1);
        out.u16(static_cast<std::uint32_t>(bitmap.bitsPerPixel));
        out.u32(writesMasks ? bitFieldsCompression : 0);
        out.u32(pixelBytes);
        out.u32(static_cast<std::uint32_t>(bitmap.pixelsPerMeterX));
        out.u32(static_cast<std::uint32_t>(bitmap.pixelsPerMeterY));
        out.u32(static_cast<std::uint32_t>(bitmap.colours.size()));
        out.u32(0);
    }
    if (writesMasks)
        for (const std::uint32_t mask : *bitmap.colourMasks)
            out.u32(mask);
    for (const QRgb colour : bitmap.colours) {
        const std::uint8_t entry[] = {static_cast<std::uint8_t>(qBlue(colour)),
                                      static_cast<std::uint8_t>(qGreen(colour)),
                                      static_cast<std::uint8_t>(qRed(colour)), 0};
        out.bytes(std::span(entry, core ? 3 : 4));
    }
    const std::span<const std::uint8_t> rows = bitmap.rows;
    // Row is compared before it is decremented, so the unsigned index stops after row 0 instead of
    // wrapping. The rows must hold height * stride bytes.
    for (std::size_t row = height; row-- > 0;)
        out.bytes(rows.subspan(row * stride, stride));
    return out.take();
}

} // namespace quelmora::images
