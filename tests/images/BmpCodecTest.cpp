/*
 * Checks readBmp and writeBmp against BMP files built in memory: the colours read, the bytes
 * written back and the messages of refused files. A Variant derives the colour it expects from the
 * same stored value it packs into the file, so the expectation never passes through the reader.
 * The run-length tests list or compute colour indexes instead, and the damaged files start from
 * one small good file with a field, some bytes or the length changed.
 */
#include "images/BmpCodec.h"

#include "BmpFiles.h"
#include "images/ImageError.h"
#include "images/PictureLimits.h"
#include "seed/SamplePictures.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmora::images;
using quelmora::testfiles::BmpFile;
using quelmora::testfiles::packRows;

namespace {

using Masks = std::array<std::uint32_t, 3>;

constexpr int width = 7;
constexpr int height = 5;

// Moves the masked bits down to bit 0 and scales them to 0..255, rounding down. With mask 0x07E0
// the shift is 5 and the maximum 63, so a field of 32 gives 32 * 255 / 63 = 129. The mask must
// have a bit set, or the loop finds no end, and its bits must be adjacent, because the shifted
// mask serves as the maximum.
int stretch(std::uint32_t value, std::uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return static_cast<int>(std::uint64_t{(value & mask) >> shift} * 255 / (mask >> shift));
}

// One way of storing pixels: the stored value of a pixel and the colour it must show.
struct Variant {
    std::string name;
    std::uint32_t headerSize;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    // When empty, expected() falls back to 5-5-5 bits for 16-bit pixels and to one byte per colour
    // for 32-bit ones.
    std::optional<Masks> masks;
    // Goes into the file only; expected() leaves it out, so a reader that lets alpha change the
    // colour fails.
    std::optional<std::uint32_t> alphaMask;
    bool topDown;

    // Gives a full table of 2, 16 or 256 entries for indexed pixels and an empty one above 8 bits.
    // Blue is 255 - i, so no two entries are equal and a wrong index always shows as a wrong
    // colour.
    std::vector<QRgb> colours() const {
        std::vector<QRgb> table;
        if (bitsPerPixel <= 8)
            for (int i = 0; i < (1 << bitsPerPixel); ++i)
                table.push_back(qRgb(i * 37 % 256, i * 91 % 256, 255 - i));
        return table;
    }
    // The value depends on the position alone, so file() and expected() agree without sharing any
    // state. The unsigned products may wrap, which is well defined.
    std::uint32_t stored(int x, int y) const {
        const auto seed = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) * 2246822519u;
        // 32-bit pixels take the whole seed, because shifting a 32-bit 1 by 32 is undefined.
        // Narrower ones keep the low bits, for example 0..15 at 4 bits.
        return bitsPerPixel >= 32 ? seed : seed & ((1u << bitsPerPixel) - 1);
    }
    QRgb expected(int x, int y) const {
        const std::uint32_t v = stored(x, y);
        if (bitsPerPixel <= 8)
            return colours()[v];
        // Red is in the high byte here because packRows stores the low byte first, which puts
        // blue, green, red in the file.
        if (bitsPerPixel == 24)
            return qRgb(v >> 16, (v >> 8) & 255, v & 255);
        // The default masks leave bits unused, the top one of 16 and the top eight of 32. stored()
        // fills those too, so the reader has to ignore them.
        const Masks m = masks.value_or(bitsPerPixel == 16 ? Masks{0x7C00, 0x03E0, 0x001F}
                                                          : Masks{0xFF0000, 0x00FF00, 0x0000FF});
        return qRgb(stretch(v, m[0]), stretch(v, m[1]), stretch(v, m[2]));
    }
    std::vector<std::uint8_t> file() const {
        BmpFile file;
        file.headerSize = headerSize;
        file.width = width;
        // The sign of the height and the row order chosen below must change together, or the
        // picture would be expected upside down.
        file.height = topDown ? -height : height;
        file.bitsPerPixel = bitsPerPixel;
        file.compression = compression;
        file.colours = colours();
        file.masks = masks;
        file.alphaMask = alphaMask;
        // packRows counts rows as they lie in the file. Bottom-up, stored row 0 is the bottom of
        // the picture, y = 4 for a height of 5; top-down, it is y = 0.
        file.pixels = packRows(width, height, bitsPerPixel, [this](int x, int row) {
            return stored(x, topDown ? row : height - 1 - row);
        });
        return file.bytes();
    }
};

// The values follow the fields of Variant: name, header size, bits, compression, masks, alpha
// mask, top-down. A 40-byte header has its masks written behind it, the 108 and 124-byte ones hold
// them inside, so both places are read.
std::vector<Variant> variants() {
    const Masks r5g6b5 = {0xF800, 0x07E0, 0x001F};
    // Red is in the lowest bits here, and each colour has ten, so the reader must follow the masks
    // and scale down: 512 becomes 512 * 255 / 1023 = 127.
    const Masks tenBits = {0x000003FF, 0x000FFC00, 0x3FF00000};
    // Alpha in the high bits of 16, in the low byte of 32: the colour is what the other masks hold.
    const Masks x4r4g4b4 = {0x0F00, 0x00F0, 0x000F};
    const Masks r8g8b8x8 = {0xFF000000, 0x00FF0000, 0x0000FF00};
    return {
        {"Info1", 40, 1, 0, {}, {}, false},
        {"Info4", 40, 4, 0, {}, {}, false},
        {"Info8", 40, 8, 0, {}, {}, false},
        {"Info16", 40, 16, 0, {}, {}, false},
        {"Info24", 40, 24, 0, {}, {}, false},
        {"Info32", 40, 32, 0, {}, {}, false},
        {"BitFields16", 40, 16, 3, r5g6b5, {}, false},
        {"BitFields32", 40, 32, 3, tenBits, {}, false},
        {"Core8", 12, 8, 0, {}, {}, false},
        {"Core24", 12, 24, 0, {}, {}, false},
        {"TopDown8", 40, 8, 0, {}, {}, true},
        {"TopDown24", 40, 24, 0, {}, {}, true},
        {"V4_24", 108, 24, 0, {}, {}, false},
        {"V5BitFields32", 124, 32, 3, tenBits, {}, true},
        {"AlphaBitFields16", 40, 16, 6, x4r4g4b4, 0xF000, false},
        {"AlphaBitFields32", 40, 32, 6, r8g8b8x8, 0x000000FF, true},
        {"V4AlphaMask32", 108, 32, 3, r8g8b8x8, 0x000000FF, false},
        {"V5AlphaBitFields16", 124, 16, 6, x4r4g4b4, 0xF000, true},
    };
}

// A failed ASSERT leaves only this function, so the calling test goes on with its next check.
void expectPixels(const QImage& image, const std::function<QRgb(int, int)>& expected,
                  const std::string& name) {
    // The size comes first, since pixel() may only be asked for positions inside the image. The
    // colours below are compared with their alpha, which qRgb sets to 255, so the image must read
    // as opaque.
    ASSERT_EQ(image.size(), QSize(width, height)) << name;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.pixel(x, y), expected(x, y)) << name << " at " << x << "," << y;
}

TEST(BmpCodec, ReadsEveryVariantPixelByPixelAndWritesItBackAsTheSameImage) {
    for (const auto& variant : variants()) {
        const Bitmap bitmap = readBmp(variant.file());
        expectPixels(
            bitmap.image, [&](int x, int y) { return variant.expected(x, y); }, variant.name);
        // Some writers leave the pixel offset at zero: the pixels follow the masks and the colour table.
        auto noOffset = variant.file();
        // Bytes 10 to 13 hold the pixel offset, after the two signature bytes, the file size and
        // four reserved bytes.
        std::fill_n(noOffset.begin() + 10, 4, 0);
        expectPixels(
            readBmp(noOffset).image, [&](int x, int y) { return variant.expected(x, y); },
            variant.name + " without a pixel offset");

        // The written file need not equal the source, as a 108 or 124-byte header comes back as
        // one of 40. What has to survive is the picture, the bits per pixel and the colour masks.
        const auto written = writeBmp(bitmap);
        const Bitmap again = readBmp(written);
        expectPixels(
            again.image, [&](int x, int y) { return variant.expected(x, y); }, variant.name + " again");
        // Byte 14 is the lowest byte of the header size, enough to tell 12 from 40.
        EXPECT_EQ(written[14], variant.headerSize == 12 ? 12 : 40) << variant.name;
        EXPECT_EQ(again.bitsPerPixel, variant.bitsPerPixel) << variant.name;
        EXPECT_EQ(again.colourMasks, variant.masks) << variant.name;
        // Writing must settle after one round: reading the written file and writing it again
        // changes no byte.
        EXPECT_EQ(writeBmp(again), written) << variant.name;
    }
}

TEST(BmpCodec, WritesAnOrdinaryBottomUpFileByteForByte) {
    // The comparison covers the whole file, header fields and row padding included, so the writer
    // has to agree with the seed encoder on each of them.
    const auto file = quelmora::seed::encodeBmp(quelmora::seed::drawPhoto(3, 33, 17));
    EXPECT_EQ(writeBmp(readBmp(file)), file);
}

// width 5, height 3, bottom row first: a run, a literal run cut at the right edge, a delta, an encoded run,
// a run that fills the top row, the end of the bitmap.
const std::vector<std::uint8_t> rle8Pixels = {3, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0,
                                              2, 2, 0, 2, 2, 0, 0, 5, 3, 0, 1};
// Five pixels alternating 1 and 2, end of line, three literal pixels 3, 4, 5 whose last half byte
// is filler, one pixel of 7, end of bitmap. Pixels that no code reaches keep index 0.
const std::vector<std::uint8_t> rle4Pixels = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 1, 0x70, 0, 1};

// Different codes can give the same pixels, and a literal cut at the right edge leaves no trace in
// them. Getting the source back therefore needs more than the decoded image: the bitmap has to
// carry the original encoding along.
TEST(BmpCodec, DecodesRunLengthDataAndWritesTheSourceBackExactly) {
    struct Case {
        std::string name;
        std::uint16_t bitsPerPixel;
        std::uint32_t compression;
        int width;
        int height;
        std::vector<std::uint8_t> pixels;
        std::vector<std::vector<int>> indexes; // top row first
    };
    const std::vector<Case> cases = {
        {"RLE8", 8, 1, 5, 3, rle8Pixels, {{3, 3, 3, 3, 3}, {0, 0, 2, 2, 0}, {1, 1, 1, 2, 3}}},
        {"RLE4", 4, 2, 6, 2, rle4Pixels, {{3, 4, 5, 7, 0, 0}, {1, 2, 1, 2, 1, 0}}},
    };
    for (const auto& c : cases) {
        BmpFile file;
        file.width = c.width;
        file.height = c.height;
        file.bitsPerPixel = c.bitsPerPixel;
        file.compression = c.compression;
        for (int i = 0; i < 8; ++i)
            file.colours.push_back(qRgb(i * 30, 255 - i * 30, i * 7));
        // The count must be stated, since zero stands for a full table of 16 or 256 entries and
        // only 8 are written.
        file.coloursUsed = 8;
        file.pixels = c.pixels;
        const auto bytes = file.bytes();
        const Bitmap bitmap = readBmp(bytes);
        ASSERT_EQ(bitmap.image.size(), QSize(c.width, c.height)) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(bitmap.image.pixel(x, y), file.colours[static_cast<std::size_t>(c.indexes[y][x])])
                    << c.name << " at " << x << "," << y;
        EXPECT_EQ(writeBmp(bitmap), bytes) << c.name;
    }
}

TEST(BmpCodec, NoBytesGiveTheEmptyBitmapWhichWritesNothing) {
    // An empty input is not an error, whereas a single byte already is, as the damaged files below
    // show.
    const Bitmap bitmap = readBmp({});
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_TRUE(writeBmp(bitmap).empty());
}

// Turns the outcome into text that can be compared. Only ImageError is caught, so another
// exception fails the test, and a file that reads well gives "no error", which matches no expected
// message.
std::string readError(const std::vector<std::uint8_t>& bytes) {
    try {
        readBmp(bytes);
    } catch (const ImageError& e) {
        return e.what();
    }
    return "no error";
}

TEST(BmpCodec, RefusesDamagedFilesWithTheReadersMessages) {
    const std::string shortRead = "Stream read error";
    const std::string invalid = "Bitmap image is not valid";
    // Good is 4 x 2 pixels at 8 bits: 14 + 40 + 1024 bytes before the pixels, then 8 of them, 1086
    // in all. The cuts at 30 and 500 therefore end inside the header and the colour table.
    const auto good = [] {
        BmpFile file;
        file.width = 4;
        file.height = 2;
        file.bitsPerPixel = 8;
        file.colours.assign(256, qRgb(1, 2, 3));
        file.pixels.assign(8, 0);
        return file;
    };
    // Changes a fresh copy before the bytes are laid out, so the cases do not affect each other.
    const auto with = [&](const std::function<void(BmpFile&)>& change) {
        BmpFile file = good();
        change(file);
        return file.bytes();
    };
    const auto cut = [&](std::size_t size) {
        auto bytes = good().bytes();
        bytes.resize(size);
        return bytes;
    };
    // Overwrites four bytes, lowest first, in the finished file. Setting headerSize in BmpFile
    // instead would also move everything behind the header.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        auto bytes = good().bytes();
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // Announces nine literal pixels but holds only two.
    std::vector<std::uint8_t> rleLiteralCut = {0, 9, 1, 2};
    const std::vector<Case> cases = {
        {"one byte", {'B'}, shortRead},
        {"13 bytes", cut(13), shortRead},
        {"file header only", cut(14), shortRead},
        {"information header cut", cut(30), shortRead},
        {"colour table cut", cut(500), shortRead},
        {"pixels cut", cut(good().bytes().size() - 1), shortRead},
        {"pixel offset past the end", patched(10, 0x7FFFFFF0), shortRead},
        {"header claims 4 GB", patched(14, 0xFFFFFFFF), shortRead},
        {"signature",
         [&] {
             auto b = good().bytes();
             b[0] = 'M';
             return b;
         }(),
         invalid},
        {"planes not 1", with([](BmpFile& f) { f.planes = 2; }), invalid},
        {"colour table over 1024 bytes", with([](BmpFile& f) { f.coloursUsed = 257; }), invalid},
        {"header size 20", patched(14, 20), invalid},
        {"7 bits per pixel", with([](BmpFile& f) { f.bitsPerPixel = 7; }), invalid},
        {"JPEG inside", with([](BmpFile& f) { f.compression = 4; }), invalid},
        {"RLE8 at 24 bits", with([](BmpFile& f) {
             f.compression = 1;
             f.bitsPerPixel = 24;
         }),
         invalid},
        {"top-down RLE8", with([](BmpFile& f) {
             f.compression = 1;
             f.height = -2;
         }),
         invalid},
        {"zero width", with([](BmpFile& f) { f.width = 0; }), invalid},
        {"negative width", with([](BmpFile& f) { f.width = -4; }), invalid},
        {"zero height", with([](BmpFile& f) { f.height = 0; }), invalid},
        {"absurd dimensions", with([](BmpFile& f) {
             // The product is 10,000,000,000 pixels, which no longer fits 32 bits and would wrap
             // to 1,410,065,408 there.
             f.width = 100000;
             f.height = 100000;
         }),
         invalid},
        {"absurd RLE dimensions", with([](BmpFile& f) {
             f.compression = 1;
             // 2^20 times 2^20 is 2^40, which would wrap to 0 in 32 bits and look like a tiny
             // picture.
             f.width = 1 << 20;
             f.height = 1 << 20;
             f.pixels = {0, 1};
         }),
         invalid},
        {"RLE of 8192x8192 whose data only ends the bitmap", with([](BmpFile& f) {
             f.compression = 1;
             f.width = 8192;
             f.height = 8192;
             // Two bytes are valid codes but stand against 67,108,864 pixels, so the refusal comes
             // from the proportion of pixels to data.
             f.pixels = {0, 1};
         }),
         invalid},
        {"RLE literal run past the data", with([&](BmpFile& f) {
             f.compression = 1;
             f.pixels = rleLiteralCut;
         }),
         shortRead},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError(c.bytes), c.message) << c.name;
}

TEST(BmpCodec, ReadsARunLengthBitmapAsWideAsItsDataMayCoverAndRefusesOneColumnMore) {
    // Each row: one run of 255 pixels, then the end of the line, which leaves the rest to colour 0.
    constexpr int rows = 8;
    // Being a constant that fits a byte, it may stand in the braced list of bytes below; a plain
    // int variable would be a narrowing error.
    constexpr int run = 255;
    struct Case {
        std::string name;
        std::uint16_t bitsPerPixel;
        std::uint32_t compression;
        // Codes start at 1 and never name colour 0, so the run stands out from the untouched
        // columns. For RLE4 both halves of the byte count: row 0 gives 0x1F, which alternates
        // colours 1 and 15.
        std::function<std::uint8_t(int row)> code;
        std::function<int(int x, int row)> index;
    };
    const std::vector<Case> cases = {
        {"RLE8", 8, 1, [](int row) { return static_cast<std::uint8_t>(row + 1); },
         [](int, int row) { return row + 1; }},
        {"RLE4", 4, 2, [](int row) { return static_cast<std::uint8_t>((row + 1) << 4 | (15 - row)); },
         [](int x, int row) { return x % 2 == 0 ? row + 1 : 15 - row; }},
    };
    for (const auto& c : cases) {
        BmpFile file;
        file.height = rows;
        file.bitsPerPixel = c.bitsPerPixel;
        file.compression = c.compression;
        for (int i = 0; i < 16; ++i)
            file.colours.push_back(qRgb(i * 16, 255 - i * 16, i * 5));
        file.coloursUsed = 16;
        for (int row = 0; row < rows; ++row)
            file.pixels.insert(file.pixels.end(), {run, c.code(row), 0, 0});
        file.pixels.insert(file.pixels.end(), {0, 1});
        // The data is 8 * 4 + 2 = 34 bytes. The division rounds down, so this width times 8 stays
        // within the limit and one column more exceeds it.
        const auto widest = static_cast<int>(maxRunLengthPixelsPerByte *
                                             static_cast<std::int64_t>(file.pixels.size()) / rows);
        // The picture must be wider than the run, or no column would be left to test the colour 0
        // fill.
        ASSERT_GT(widest, run);

        file.width = widest;
        const Bitmap bitmap = readBmp(file.bytes());
        ASSERT_EQ(bitmap.image.size(), QSize(widest, rows)) << c.name;
        for (int y = 0; y < rows; ++y) {
            // The data starts with the bottom row, so y = 7 shows row 0.
            const int row = rows - 1 - y;
            for (int x = 0; x < widest; ++x)
                ASSERT_EQ(bitmap.image.pixel(x, y),
                          file.colours[static_cast<std::size_t>(x < run ? c.index(x, row) : 0)])
                    << c.name << " at " << x << "," << y;
        }

        // Only the width in the header changes; the same data now covers too little.
        file.width = widest + 1;
        EXPECT_EQ(readError(file.bytes()), "Bitmap image is not valid") << c.name;
    }
}

} // namespace
