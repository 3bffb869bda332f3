/*
 * Checks that files of other image formats are turned into JPEGs that look right, and that
 * unusable files are refused with a message naming their format. Fixtures are written by Qt or by
 * the HEIC helper, converted, decoded again and judged by size and corner colours. Other tests
 * damage or falsify such files and compare the error text. The last one covers the encoder that
 * fails on an empty image.
 */
#include "images/JpegConversion.h"

#include "ConvertibleFiles.h"
#include "ImageErrorText.h"
#include "Quadrants.h"
#include "images/FileFormat.h"
#include "images/JpegDecoder.h"
#include "images/JpegEncoder.h"
#include "images/PictureFile.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <jerror.h>
#include <string>

using namespace quelmora::images;
using namespace quelmora::testfiles;
using quelmora::images::test::errorOf;
using quelmora::seed::heicFile;

namespace {

// Width and height differ, so a quarter turn shows in the size as well as in the corners.
constexpr QSize pictureSize{64, 48};

// The picture that the stored JPEG shows, after checking that it is a JPEG.
QImage shownJpeg(const std::vector<std::uint8_t>& jpeg) {
    EXPECT_EQ(fileFormatOfHead(jpeg), FileFormat::Jpeg);
    return decodeJpeg(jpeg, fullScale);
}

// Quadrants where the right half is see-through: green and yellow at alpha 0, so that they show white.
QImage halfTransparent() {
    QImage image = quadrantImage(pictureSize, QImage::Format_ARGB32);
    // The cleared pixels have black as their colour, so merely dropping the alpha would show
    // black. White corners prove that the picture was blended onto white.
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

// How a file was read, to check that a fixture is what its case says it is.
QImage::Format formatReadByQt(const std::vector<std::uint8_t>& file) {
    QByteArray bytes(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    // The buffer refers to the byte array instead of copying it, so the array must outlive it.
    QBuffer buffer(&bytes);
    return QImageReader(&buffer).read().format();
}

// The letters in corners run top left, top right, bottom left, bottom right. RGBY turned right
// becomes BRYG: blue moves from bottom left to top left, and red from there to top right.
struct ConversionCase {
    std::string name;
    std::vector<std::uint8_t> file;
    FileFormat format;
    QSize shown;
    std::string corners;
};

TEST(JpegConversion, EveryConvertibleFormatBecomesAnUprightOpaqueJpeg) {
    const QImage quadrants = quadrantImage(pictureSize);
    const auto sixteenBit = writtenByQt(quadrantImage(pictureSize, QImage::Format_RGBX64), "png");
    // Should the writer or reader settle for a plainer pixel format, the cases below would pass
    // without testing 16-bit or palette pictures.
    ASSERT_EQ(formatReadByQt(sixteenBit), QImage::Format_RGBX64);
    const auto palette = writtenByQt(quadrantImage(pictureSize, QImage::Format_Indexed8), "png");
    ASSERT_EQ(formatReadByQt(palette), QImage::Format_Indexed8);

    // The GIF's second frame is mirrored both ways and would read YBGR, so taking the wrong frame
    // can't go unnoticed. The turned files keep their pixels as drawn and carry the turn as a tag
    // or property, which the conversion must apply.
    const std::vector<ConversionCase> cases = {
        {"PNG", writtenByQt(quadrants, "png"), FileFormat::Png, pictureSize, "RGBY"},
        {"PNG with alpha, on white", writtenByQt(halfTransparent(), "png"), FileFormat::Png, pictureSize,
         "RWBW"},
        {"16-bit PNG", sixteenBit, FileFormat::Png, pictureSize, "RGBY"},
        {"palette PNG", palette, FileFormat::Png, pictureSize, "RGBY"},
        {"WebP", writtenByQt(quadrants, "webp"), FileFormat::WebP, pictureSize, "RGBY"},
        {"WebP with alpha, on white", writtenByQt(halfTransparent(), "webp"), FileFormat::WebP, pictureSize,
         "RWBW"},
        {"animated GIF, its first frame", animatedGif({quadrants, quadrants.mirrored(true, true)}),
         FileFormat::Gif, pictureSize, "RGBY"},
        {"TIFF", writtenByQt(quadrants, "tiff"), FileFormat::Tiff, pictureSize, "RGBY"},
        {"TIFF turned right", writtenByQt(quadrants, "tiff", QImageIOHandler::TransformationRotate90),
         FileFormat::Tiff, pictureSize.transposed(), "BRYG"},
        {"HEIC", heicFile(quadrants), FileFormat::Heif, pictureSize, "RGBY"},
        {"HEIC turned right", heicFile(quadrants, 6), FileFormat::Heif, pictureSize.transposed(), "BRYG"},
        {"HEIC with alpha, on white", heicFile(halfTransparent()), FileFormat::Heif, pictureSize, "RWBW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion is told the format instead of finding it, so the fixture must first prove
        // to be what the case says.
        ASSERT_EQ(fileFormatOfHead(c.file), c.format);
        const QImage shown = shownJpeg(convertedToJpeg(c.file, c.format));
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_EQ(cornerColours(shown), c.corners);
    }
}

TEST(JpegConversion, ColoursOfAnotherColourSpaceAreConvertedToSrgb) {
    // Display P3 (200, 100, 50) is sRGB (215, 92, 31): its primaries are wider, so its red reaches further.
    QImage p3(pictureSize, QImage::Format_RGB32);
    p3.fill(qRgb(200, 100, 50));
    p3.setColorSpace(QColorSpace::DisplayP3);
    const QImage shown = shownJpeg(convertedToJpeg(writtenByQt(p3, "png"), FileFormat::Png));
    const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
    // With the colour space ignored, red would stay at 200 and blue at 50. These are 15 and 19
    // away from the expected values, well outside the tolerance of 4 left for JPEG's loss.
    EXPECT_NEAR(qRed(centre), 215, 4);
    EXPECT_NEAR(qGreen(centre), 92, 4);
    EXPECT_NEAR(qBlue(centre), 31, 4);
}

std::vector<std::uint8_t> cutInHalf(std::vector<std::uint8_t> file) {
    file.resize(file.size() / 2);
    return file;
}

std::vector<std::uint8_t> scrambledAfter(std::vector<std::uint8_t> file, std::size_t offset) {
    // Adding 30 * b + 7 to a byte b adds an odd number, which is not 0 modulo 256, so no byte
    // keeps its value: 0 becomes 7 and 255 becomes 232. Bytes before the offset stay as they are.
    for (std::size_t i = offset; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(file[i] * 31 + 7);
    return file;
}

TEST(JpegConversion, RefusesDamagedFilesWithTheirFormatsName) {
    // Photo-like pictures, so that half a file is well into the picture's data.
    const QImage photo = quelmora::seed::drawPhoto(3, 96, 64);
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so scrambling from 40 leaves the
    // picture's size readable and spoils what follows. The cut files keep their beginnings, so the
    // failure has to come from reading the picture itself.
    const std::vector<std::tuple<std::string, std::vector<std::uint8_t>, FileFormat, std::string>> cases = {
        {"PNG cut in half", cutInHalf(writtenByQt(photo, "png")), FileFormat::Png, "PNG image is not valid"},
        {"PNG scrambled after its header", scrambledAfter(writtenByQt(photo, "png"), 40), FileFormat::Png,
         "PNG image is not valid"},
        {"WebP cut in half", cutInHalf(writtenByQt(photo, "webp")), FileFormat::WebP,
         "WebP image is not valid"},
        {"TIFF cut in half", cutInHalf(writtenByQt(photo, "tiff")), FileFormat::Tiff,
         "TIFF image is not valid"},
        {"HEIC cut in half", cutInHalf(heicFile(photo)), FileFormat::Heif, "HEIF image is not valid"},
        {"HEIC scrambled after its type box", scrambledAfter(heicFile(photo), 32), FileFormat::Heif,
         "HEIF image is not valid"},
        {"GIF with its header only",
         {'G', 'I', 'F', '8', '9', 'a'},
         FileFormat::Gif,
         "GIF image is not valid"},
        {"no bytes as PNG", {}, FileFormat::Png, "PNG image is not valid"},
        {"a JPEG is never converted", quelmora::seed::encodeJpeg(photo, 90), FileFormat::Jpeg,
         "JPEG image is not valid"},
    };
    for (const auto& [name, file, format, message] : cases)
        EXPECT_EQ(errorOf([&] { convertedToJpeg(file, format); }), message) << name;
}

TEST(JpegConversion, RefusesAPictureOverThePixelCapByItsHeader) {
    // The header claims 10^10 pixels, 40 GB as RGBA: refused by its size before any reading of rows.
    EXPECT_EQ(errorOf([] { convertedToJpeg(pngClaiming(100'000, 100'000), FileFormat::Png); }),
              "PNG image is too large (100000 x 100000 pixels)");
    // One more row than the cap allows.
    EXPECT_EQ(errorOf([] { convertedToJpeg(pngClaiming(8192, 8193), FileFormat::Png); }),
              "PNG image is too large (8192 x 8193 pixels)");
    // A HEIC's sizes are item properties apart from the coded pictures: the picture's and its tiles'.
    auto heic = heicFile(quadrantImage(pictureSize));
    const std::string_view spatialExtent = "ispe";
    int claimed = 0;
    // Each match stands on the property's type. Four bytes of type and four of version and flags
    // come before the width, so the sides lie at 8 and 12. Both become 0x2710, and no byte is
    // added, so the file's other offsets stay right. Moving on by one keeps the search from
    // finding the same match again.
    for (auto at = heic.begin();
         (at = std::search(at, heic.end(), spatialExtent.begin(), spatialExtent.end())) != heic.end();
         ++at, ++claimed)
        for (const std::ptrdiff_t side : {8, 12})
            std::copy_n(std::array<std::uint8_t, 4>{0, 0, 0x27, 0x10}.begin(), 4, at + side); // 10,000
    // Without a match the file would be unchanged; stopping here blames the fixture and not the
    // conversion.
    ASSERT_GT(claimed, 0);
    EXPECT_EQ(errorOf([&] { convertedToJpeg(heic, FileFormat::Heif); }),
              "HEIF image is too large (10000 x 10000 pixels)");
}

TEST(JpegEncoder, AFailedEncodingIsAnErrorAndLeavesTheProgramRunning) {
    // libjpeg's own error exit would end the process here.
    EXPECT_EQ(errorOf([] { encodeJpeg(QImage(), convertedJpegQuality); }),
              "JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
}

} // namespace
