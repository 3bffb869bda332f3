/*
 * Checks that a file's format is told from its first bytes alone, with real signatures beside near
 * misses that must come out as unknown. One test runs a table of samples, some written as literals
 * and some built by the helpers, through the detection. The other feeds it truncated signatures to
 * show that missing bytes are neither read nor guessed.
 */
#include "images/FileFormat.h"

#include "seed/SamplePictures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmora::images;
using namespace std::string_view_literals;

namespace {

// Takes a view so that samples with zero bytes keep their full length: the sv suffix counts them,
// while a plain C string would end at the first.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// An ISO media file's type box: its size, "ftyp", the major brand, a minor version and compatible brands.
std::vector<std::uint8_t> typeBox(std::string_view major, std::string_view compatible) {
    // Size, "ftyp", major brand and minor version take four bytes each, hence 16. With "mif1heic"
    // the box is 24 bytes long. Only the lowest size byte is set, so the total must fit in one
    // byte.
    const auto size = static_cast<char>(16 + compatible.size());
    return bytesOf(std::string{'\0', '\0', '\0', size} + "ftyp" + std::string(major) + std::string(4, '\0') +
                   std::string(compatible));
}

TEST(FileFormat, TellsEachFormatByItsFirstBytes) {
    const std::vector<std::uint8_t> bmp = quelmora::seed::encodeBmp(QImage(4, 4, QImage::Format_RGB32));
    const std::vector<std::tuple<std::string, std::vector<std::uint8_t>, FileFormat>> cases = {
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, FileFormat::Jpeg},
        {"BMP", bmp, FileFormat::Bmp},
        {"text that starts with BM", bytesOf("BM is the start of this note, not a bitmap"sv),
         FileFormat::Unknown},
        {"PNG", bytesOf("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv), FileFormat::Png},
        {"PNG's signature with a lost carriage return", bytesOf("\x89PNG\n\x1A\n\0\0\0\x0DIHDR"sv),
         FileFormat::Unknown},
        {"WebP", bytesOf("RIFF\x24\0\0\0WEBPVP8 "sv), FileFormat::WebP},
        {"a RIFF sound", bytesOf("RIFF\x24\0\0\0WAVEfmt "sv), FileFormat::Unknown},
        {"GIF87a", bytesOf("GIF87a\x10\0"sv), FileFormat::Gif},
        {"GIF89a", bytesOf("GIF89a\x10\0"sv), FileFormat::Gif},
        {"GIF of an unknown version", bytesOf("GIF88a\x10\0"sv), FileFormat::Unknown},
        {"TIFF, Intel order", bytesOf("II*\0\x08\0\0\0"sv), FileFormat::Tiff},
        {"TIFF, Motorola order", bytesOf("MM\0*\0\0\0\x08"sv), FileFormat::Tiff},
        {"BigTIFF is not read", bytesOf("II+\0\x08\0\0\0"sv), FileFormat::Unknown},
        {"HEIC by its major brand", typeBox("heic", "mif1heic"), FileFormat::Heif},
        {"HEIF sequence by its major brand", typeBox("msf1", ""), FileFormat::Heif},
        {"HEIF by a compatible brand", typeBox("abcd", "isommif1"), FileFormat::Heif},
        {"10-bit HEIC", typeBox("heix", "mif1heix"), FileFormat::Heif},
        {"MP4 video", typeBox("isom", "isomiso2avc1mp41"), FileFormat::Unknown},
        {"a HEIF brand past the type box's end",
         [] {
             // One compatible brand makes the size 16 + 4 = 20, and it stays 20 while four more
             // bytes follow. The brand heic therefore starts at offset 20, just outside the box,
             // and must not count.
             auto box = typeBox("isom", "iso2");
             box[3] = 20;
             const auto more = bytesOf("heic"sv);
             box.insert(box.end(), more.begin(), more.end());
             return box;
         }(),
         FileFormat::Unknown},
        {"no bytes", {}, FileFormat::Unknown},
        {"plain text", bytesOf("codprod;foto\n"sv), FileFormat::Unknown},
    };
    for (const auto& [name, head, format] : cases) {
        // A longer sample is cut to fileHeadLength bytes, so its result can't rest on anything
        // further into the file.
        const auto shown =
            head.size() > fileHeadLength ? std::span(head).first(fileHeadLength) : std::span(head);
        EXPECT_EQ(fileFormatOfHead(shown), format) << name;
    }
}

// The last head is split into two literals because f is a hex digit: written as one, the escape
// would run on into the letters of ftyp.
TEST(FileFormat, AShortHeadIsNeverReadPastItsEnd) {
    // Every prefix of every format's first bytes, each in a buffer of its own size, for the sanitizers.
    for (const std::string_view head : {"\x89PNG\r\n\x1A\n"sv, "RIFF\0\0\0\0WEBP"sv,
                                        "\0\0\0\x18"
                                        "ftypheic"sv})
        for (std::size_t length = 0; length < head.size(); ++length) {
            // The copy holds just the prefix, so reading one byte too far leaves the buffer. A
            // view into the literal would hide that, as the next byte is there. Lengths run from
            // zero to one short of the whole head.
            const std::vector<std::uint8_t> prefix(head.begin(),
                                                   head.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(fileFormatOfHead(prefix), FileFormat::Unknown) << length;
        }
}

} // namespace
