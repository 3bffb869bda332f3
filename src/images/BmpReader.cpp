/*
 * Turns the bytes of a BMP file into a Bitmap. readBmp reads and checks the headers first, then
 * the masks and the colour table, whose places depend on the header's size and kind. After that it
 * takes one of two paths: run-length data is painted straight into the image and the whole file is
 * kept, while uncompressed pixels are copied into top-first rows that showRows then draws. Blocks
 * taken from the file pass the bounds check in Fields::at, and the size limits are tested before
 * the image is allocated.
 */
#include "images/BmpCodec.h"
#include "images/ImageError.h"
#include "images/PictureLimits.h"

#include <algorithm>
#include <bit>

namespace quelmora::images {
namespace {

constexpr std::int64_t fileHeaderSize = 14;
constexpr std::uint32_t coreHeaderSize = 12;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t headerWithMasksSize = 52;
constexpr std::int64_t maxColourTableBytes = 1024;

enum Compression : std::uint32_t { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

ImageError streamReadError() {
    return ImageError("Stream read error");
}
ImageError notValid() {
    return ImageError("Bitmap image is not valid");
}

// Little-endian fields at checked offsets: a field past the end of the data is a stream read error.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {}

    // Compares the size with what is left after the offset instead of adding the two, so the test
    // can't overflow. With 100 bytes, offset 90 and size 20 throw because 10 are left; offset 100
    // with size 0 passes and gives an empty span.
    std::span<const std::uint8_t> at(std::int64_t offset, std::int64_t size) const {
        if (offset < 0 || size < 0 || offset > static_cast<std::int64_t>(m_bytes.size()) ||
            size > static_cast<std::int64_t>(m_bytes.size()) - offset)
            throw streamReadError();
        return m_bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    }
    std::uint32_t u16(std::int64_t offset) const {
        const auto b = at(offset, 2);
        return b[0] | (b[1] << 8);
    }
    std::uint32_t u32(std::int64_t offset) const {
        const auto b = at(offset, 4);
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::int32_t i32(std::int64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::int64_t size() const { return static_cast<std::int64_t>(m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
};

struct Header {
    Bitmap::HeaderForm form = Bitmap::HeaderForm::Info;
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for top-down rows
    std::uint32_t planes = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = Uncompressed;
    std::int32_t pixelsPerMeterX = 0;
    std::int32_t pixelsPerMeterY = 0;
    std::uint32_t coloursUsed = 0;
};

Header readHeader(const Fields& f) {
    Header h;
    h.size = f.u32(fileHeaderSize);
    const std::int64_t at = fileHeaderSize;
    // Core sizes are unsigned 16-bit fields, so such a picture is never top-down. Compression,
    // resolution and colours used keep their defaults, as this header has no place for them.
    if (h.size == coreHeaderSize) {
        f.at(at, coreHeaderSize);
        h.form = Bitmap::HeaderForm::Core;
        h.width = f.u16(at + 4);
        h.height = f.u16(at + 6);
        h.planes = f.u16(at + 8);
        h.bitsPerPixel = static_cast<int>(f.u16(at + 10));
        return h;
    }
    if (h.size < infoHeaderSize)
        throw notValid();
    // Checks the whole claimed header at once, which covers the fields below and, in a header of
    // 52 bytes or more, its masks too. Longer headers keep these fields at the same offsets.
    f.at(at, h.size);
    h.width = f.i32(at + 4);
    h.height = f.i32(at + 8);
    h.planes = f.u16(at + 12);
    h.bitsPerPixel = static_cast<int>(f.u16(at + 14));
    h.compression = f.u32(at + 16);
    h.pixelsPerMeterX = f.i32(at + 24);
    h.pixelsPerMeterY = f.i32(at + 28);
    h.coloursUsed = f.u32(at + 32);
    return h;
}

bool isBitFields(const Header& h) {
    return h.compression == BitFields || h.compression == AlphaBitFields;
}
bool isRunLength(const Header& h) {
    return h.compression == Rle8 || h.compression == Rle4;
}

// Later code relies on what passes here: indexAt and showRows handle just these depths, and the
// loops and strides expect a positive width and a nonzero height.
void checkHeader(const Header& h) {
    const int bpp = h.bitsPerPixel;
    const bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    const bool compressionFits = h.compression == Uncompressed || (h.compression == Rle8 && bpp == 8) ||
                                 (h.compression == Rle4 && bpp == 4) ||
                                 (isBitFields(h) && (bpp == 16 || bpp == 32));
    const bool topDown = h.height < 0;
    if (h.planes != 1 || !knownDepth || !compressionFits || h.width <= 0 || h.height == 0 ||
        (topDown && isRunLength(h)))
        throw notValid();
    // The whole bitmap, not just what the data covers; whether the data can cover it is checked once found.
    if (h.width * (topDown ? -h.height : h.height) > maxShownPixels)
        throw notValid();
}

using Masks = std::array<std::uint32_t, 3>;

Masks standardMasks(int bitsPerPixel) {
    return bitsPerPixel == 16 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xFF0000, 0x00FF00, 0x0000FF};
}

// One colour channel of a bit-field pixel, stretched to 0..255.
struct Channel {
    std::uint32_t mask;
    int shift;
    std::uint64_t maximum;

    // A zero mask has no lowest set bit: countr_zero would give 32, and shifting a 32-bit value
    // that far is undefined. The shift is therefore 0, and the maximum becomes 0 as well.
    explicit Channel(std::uint32_t m)
        : mask(m)
        , shift(m == 0 ? 0 : std::countr_zero(m))
        , maximum(m >> shift) {}
    // Scales by the mask's own maximum. Mask 0x7C00 gives shift 10 and maximum 31, so pixel 0x4000
    // holds 16 and yields 16 * 255 / 31 = 131. The product is 64-bit because a mask may cover all
    // 32 bits; a zero mask yields 0 instead of dividing by zero.
    int operator()(std::uint32_t pixel) const {
        return maximum == 0 ? 0 : static_cast<int>(std::uint64_t{(pixel & mask) >> shift} * 255 / maximum);
    }
};

// Indexes past the colour table show black, as an index into nothing has no colour.
QRgb colourAt(const std::vector<QRgb>& colours, unsigned index) {
    return index < colours.size() ? colours[index] : qRgb(0, 0, 0);
}

// The leftmost pixel sits in the highest bits. At 1 bit, x = 10 reads byte 1 shifted right by 5;
// at 4 bits, x = 3 reads the low half of byte 1.
unsigned indexAt(const std::uint8_t* row, std::int64_t x, int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
    default:
        return row[x];
    }
}

QImage newImage(std::int64_t width, std::int64_t height) {
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        throw notValid();
    return image;
}

// Needs the image, the rows and, up to 8 bits per pixel, the colours to be filled in already.
void showRows(Bitmap& bitmap, const Masks& masks) {
    QImage& image = bitmap.image;
    const int bpp = bitmap.bitsPerPixel;
    const std::int64_t stride = bmpRowStride(image.width(), bpp);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = bitmap.rows.data() + y * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int64_t x = 0; x < image.width(); ++x) {
            if (bpp <= 8) {
                out[x] = colourAt(bitmap.colours, indexAt(row, x, bpp));
            } else if (bpp == 24) {
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            } else {
                const std::uint8_t* p = row + x * (bpp / 8);
                const std::uint32_t pixel =
                    bpp == 16 ? p[0] | (p[1] << 8)
                              : p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                out[x] = qRgb(red(pixel), green(pixel), blue(pixel));
            }
        }
    }
}

// Run-length data: pairs of (count, index) runs, or an escape (0, code): 0 ends the line, 1 the bitmap, 2
// moves by the next two bytes, and 3 or more introduces that many literal pixels padded to a whole word.
// Pixels that fall outside the bitmap are dropped; pixels never set keep colour index 0.
void showRunLength(Bitmap& bitmap, std::span<const std::uint8_t> data) {
    QImage& image = bitmap.image;
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const bool fourBits = bitmap.bitsPerPixel == 4;
    image.fill(colourAt(bitmap.colours, 0));
    std::int64_t x = 0;
    std::int64_t y = 0; // counted from the bottom row, as the file stores them
    std::size_t pos = 0;
    // x advances even when the pixel is dropped, so pixels past the right edge never wrap into the
    // next row; an end-of-line code brings x back to 0.
    const auto put = [&](unsigned index) {
        if (x < width && y < height)
            reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(height - 1 - y)))[x] =
                colourAt(bitmap.colours, index);
        ++x;
    };
    const auto need = [&](std::size_t n) {
        if (data.size() - pos < n)
            throw streamReadError();
    };
    // Data that stops without an end-of-bitmap code is accepted: the pixels not reached keep the
    // fill colour.
    while (y < height && data.size() - pos >= 2) {
        const unsigned count = data[pos];
        const unsigned code = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Paints just the part inside the row, then moves x by the rest. At width 10 and x =
            // 8, a count of 5 paints 2 pixels and leaves x at 13. The inner max keeps the run at 0
            // once x is past the edge.
            const unsigned run =
                static_cast<unsigned>(std::min<std::int64_t>(count, std::max<std::int64_t>(width - x, 0)));
            // A 4-bit run alternates the halves of its byte, high first: code 0x12 with count 3
            // paints 1, 2, 1.
            for (unsigned i = 0; i < run; ++i)
                put(fourBits ? (i % 2 == 0 ? code >> 4 : code & 15) : code);
            x += count - run;
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            need(2);
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            const std::size_t literalBytes = fourBits ? (code + 1) / 2 : code;
            need(literalBytes);
            for (unsigned i = 0; i < code; ++i)
                put(fourBits ? (i % 2 == 0 ? data[pos + i / 2] >> 4 : data[pos + i / 2] & 15)
                             : data[pos + i]);
            pos += literalBytes + literalBytes % 2;
            // The padding byte may be missing at the end of the data. Without this clamp pos could
            // pass data.size(), and the unsigned subtraction in the loop condition would wrap to a
            // huge value.
            pos = std::min(pos, data.size());
        }
    }
}

} // namespace

Bitmap readBmp(std::span<const std::uint8_t> bytes) {
    Bitmap bitmap;
    if (bytes.empty())
        return bitmap;
    const Fields f(bytes);
    f.at(0, fileHeaderSize);
    if (bytes[0] != 'B' || bytes[1] != 'M')
        throw notValid();
    const std::uint32_t pixelOffset = f.u32(10);
    const Header h = readHeader(f);
    checkHeader(h);

    std::int64_t tablePosition = fileHeaderSize + h.size;
    Masks masks = standardMasks(h.bitsPerPixel);
    if (isBitFields(h)) {
        // A header of 52 bytes or more holds the masks itself, at byte 54 of the file. After a
        // shorter one they follow separately, so the colour table starts 12 bytes later, or 16
        // when a fourth mask is present; that fourth one is stepped over.
        const std::int64_t masksAt =
            h.size >= headerWithMasksSize ? fileHeaderSize + infoHeaderSize : tablePosition;
        masks = {f.u32(masksAt), f.u32(masksAt + 4), f.u32(masksAt + 8)};
        bitmap.colourMasks = masks;
        if (h.size < headerWithMasksSize)
            tablePosition += h.compression == AlphaBitFields ? 16 : 12;
    }

    const int entrySize = h.form == Bitmap::HeaderForm::Core ? 3 : 4;
    const std::int64_t colourCount =
        h.coloursUsed != 0 ? h.coloursUsed : (h.bitsPerPixel <= 8 ? std::int64_t{1} << h.bitsPerPixel : 0);
    if (colourCount * entrySize > maxColourTableBytes)
        throw notValid();
    const auto table = f.at(tablePosition, colourCount * entrySize);
    // Deeper pixels hold their own colours, so a table in such a file is bounds-checked and
    // stepped over but not kept.
    if (h.bitsPerPixel <= 8)
        for (std::int64_t i = 0; i < colourCount; ++i) {
            const std::uint8_t* entry = table.data() + i * entrySize;
            bitmap.colours.push_back(qRgb(entry[2], entry[1], entry[0]));
        }

    bitmap.headerForm = h.form;
    bitmap.bitsPerPixel = h.bitsPerPixel;
    bitmap.pixelsPerMeterX = h.pixelsPerMeterX;
    bitmap.pixelsPerMeterY = h.pixelsPerMeterY;
    const bool topDown = h.height < 0;
    const std::int64_t height = topDown ? -h.height : h.height;
    // Some writers leave the pixel offset at zero; their pixels follow the colour table.
    const std::int64_t pixelsAt = pixelOffset != 0 ? pixelOffset : tablePosition + colourCount * entrySize;

    if (isRunLength(h)) {
        // Takes everything up to the end of the file. For an offset past the end the size comes
        // out as 0, and at() then rejects the offset itself as a stream read error.
        const auto data = f.at(pixelsAt, f.size() - std::min<std::int64_t>(pixelsAt, f.size()));
        if (h.width * height > maxRunLengthPixelsPerByte * static_cast<std::int64_t>(data.size()))
            throw notValid();
        bitmap.image = newImage(h.width, height);
        showRunLength(bitmap, data);
        bitmap.compressedFile.assign(bytes.begin(), bytes.end());
        return bitmap;
    }

    const std::int64_t stride = bmpRowStride(h.width, h.bitsPerPixel);
    // Five pixels at 24 bits take 15 bytes, so their stride is 16. Taking the whole block before
    // newImage makes a cut-short file fail without allocating the image, and keeps the copies
    // below inside it.
    const auto pixels = f.at(pixelsAt, stride * height);
    bitmap.image = newImage(h.width, height);
    bitmap.rows.resize(pixels.size());
    for (std::int64_t row = 0; row < height; ++row) {
        // Brings both orders to top first: in a bottom-up picture 3 rows high, row 0 comes from
        // stored row 2.
        const std::int64_t from = (topDown ? row : height - 1 - row) * stride;
        std::copy_n(pixels.begin() + from, stride, bitmap.rows.begin() + row * stride);
    }
    showRows(bitmap, masks);
    return bitmap;
}

} // namespace quelmora::images
