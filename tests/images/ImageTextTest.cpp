/*
 * Checks the way between base64 text and pictures in both directions, and the scale at which JPEGs
 * are decoded. Sample files are encoded, read back as pictures and compared by kind, file bytes
 * and pixels; damaged ones must fail with a set message. Further tests cover the choice of scale,
 * the reuse of an earlier decode and the error codes that the JPEG decoder passes on.
 */
#include "images/ImageText.h"

#include "BmpFiles.h"
#include "ImageErrorText.h"
#include "images/Base64.h"
#include "images/BmpCodec.h"
#include "images/ImageError.h"
#include "images/JpegDecoder.h"
#include "seed/SamplePictures.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmora::images;
using quelmora::images::test::errorOf;
namespace seed = quelmora::seed;

namespace {

std::vector<std::uint8_t> sampleJpeg(int w = 64, int h = 48) {
    return seed::encodeJpeg(seed::drawPhoto(5, w, h), 90);
}

// A baseline JPEG with a second scan header before its end: the header reads fine, decoding it is fatal.
std::vector<std::uint8_t> jpegFatalAfterHeader() {
    auto bytes = sampleJpeg();
    std::size_t sos = 0;
    // The search has no bound, so the sample must contain a start-of-scan marker, as a complete
    // JPEG does.
    while (!(bytes[sos] == 0xFF && bytes[sos + 1] == 0xDA))
        ++sos;
    // The length counts its own two bytes but not the marker, so the copy takes length + 2 bytes.
    // A scan of three components has length 6 + 2 * 3 = 12, which makes 14.
    const std::size_t length = static_cast<std::size_t>(bytes[sos + 2] << 8 | bytes[sos + 3]);
    const std::vector<std::uint8_t> scanHeader(bytes.begin() + static_cast<std::ptrdiff_t>(sos),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(sos + 2 + length));
    // The last two bytes are the end-of-image marker. The copy goes before it, where the decoder
    // still expects the picture to go on or end.
    bytes.insert(bytes.end() - 2, scanHeader.begin(), scanHeader.end());
    return bytes;
}

// The mean grey difference per pixel. The loops follow the first image's size, so it must not be
// empty and the second must be at least as large.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

TEST(ImageText, ReadsBackPicturesByTheOutcomeTable) {
    const QSize display(64, 48);
    const auto jpeg = sampleJpeg();
    const Picture shownJpeg = pictureFromBase64(EncodeBase64(jpeg), display);
    EXPECT_EQ(shownJpeg.kind(), PictureKind::Jpeg);
    EXPECT_EQ(shownJpeg.fileBytes(), jpeg);
    const QImage photo = seed::drawPhoto(5, 64, 48);
    // JPEG loses detail, so the pixels are compared by their mean difference, while the file's
    // bytes above must match exactly.
    EXPECT_LT(meanDifference(shownJpeg.imageCovering(display), photo), 4.0);

    const auto bmp = seed::encodeBmp(photo);
    const Picture shownBmp = pictureFromBase64(EncodeBase64(bmp), display);
    EXPECT_EQ(shownBmp.kind(), PictureKind::Bitmap);
    // A BMP keeps its pixels, so here equality is asked for, once both sides have the same pixel
    // format.
    EXPECT_EQ(shownBmp.imageCovering(display), photo.convertToFormat(QImage::Format_RGB32));

    const Picture none = pictureFromBase64("", display);
    EXPECT_EQ(none.kind(), PictureKind::Bitmap);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.fileBytes().empty());

    struct Failure {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    auto damagedBmp = bmp;
    // The file header takes 14 bytes and the planes field lies 12 bytes into the header after it:
    // 14 + 12 = 26. The format allows no value but 1.
    damagedBmp[26] = 2; // planes
    auto cutBmp = bmp;
    cutBmp.resize(bmp.size() / 2);
    // Below the 14 bytes of a BMP file header the result is a read error, even for bytes that
    // start like a JPEG. From 14 on, unknown or damaged data is an invalid bitmap, but a BMP that
    // ends early is a read error again. A fatal JPEG error shows up as an invalid bitmap too,
    // without libjpeg's code.
    const std::vector<Failure> failures = {
        {"1 byte", {0x42}, "Stream read error"},
        {"13 bytes", std::vector<std::uint8_t>(13, 0x42), "Stream read error"},
        {"JPEG start, 13 bytes",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1},
         "Stream read error"},
        {"14 bytes, no BM", std::vector<std::uint8_t>(14, 0x41), "Bitmap image is not valid"},
        {"PNG signature",
         {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
         "Bitmap image is not valid"},
        {"damaged BMP", damagedBmp, "Bitmap image is not valid"},
        {"cut BMP", cutBmp, "Stream read error"},
        {"JPEG whose decoding is fatal", jpegFatalAfterHeader(), "Bitmap image is not valid"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(errorOf([&] { pictureFromBase64(EncodeBase64(f.bytes), display); }), f.message) << f.name;
}

// Unlike the fatal case above, missing data is only a warning to libjpeg, which fills in the rest.
// The header survives the cut, so the picture keeps its full 256x256 size.
TEST(ImageText, ShowsAJpegWhoseDataEndsEarly) {
    auto jpeg = sampleJpeg(256, 256);
    jpeg.resize(jpeg.size() * 2 / 3);
    const Picture picture = pictureFromBase64(EncodeBase64(jpeg), QSize(256, 256));
    EXPECT_EQ(picture.kind(), PictureKind::Jpeg);
    EXPECT_EQ(picture.imageCovering(QSize(256, 256)).size(), QSize(256, 256));
}

// The text must give back the very bytes a picture was read from, not a fresh encoding of its
// pixels.
TEST(ImageText, EncodesEachPictureKindsFileForm) {
    const auto jpeg = sampleJpeg();
    const Picture jpegPicture(JpegPicture(std::make_shared<const std::vector<std::uint8_t>>(jpeg)));
    EXPECT_EQ(DecodeBase64(Base64FromGraphic(jpegPicture)), jpeg);

    quelmora::testfiles::BmpFile core;
    // The old 12-byte header tells the two apart: writing the pixels anew with a larger header
    // would not give the same bytes.
    core.headerSize = 12;
    core.width = 3;
    core.height = 2;
    core.pixels = quelmora::testfiles::packRows(
        3, 2, 24, [](int x, int row) { return static_cast<std::uint32_t>(x * 99 + row); });
    const Picture bitmap(readBmp(core.bytes()));
    EXPECT_EQ(DecodeBase64(Base64FromGraphic(bitmap)), core.bytes());

    // Only the signature is real, so this works just as long as encoding passes the bytes on
    // without decoding them.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(DecodeBase64(Base64FromGraphic(Picture(PictureKind::Png, png))), png);
    EXPECT_EQ(Base64FromGraphic(Picture()), "");
}

TEST(ImageText, DecodesAJpegAtTheSmallestScaleThatCoversTheDisplay) {
    struct Case {
        QSize image;
        QSize display;
        int scale;
    };
    // Scales are eighths from 1 to 8, and both sides must be covered. For 391x453, one eighth of
    // 4000x3000 has the width but not the height, while two give 1000x750. A display larger than
    // the picture gets 8, not more. One eighth of 801x601 rounds up to 101x76 and just covers.
    const std::vector<Case> cases = {
        {{4000, 3000}, {391, 453}, 2}, // an eighth is 500x375: too short
        {{4000, 3000}, {500, 375}, 1}, {{4000, 3000}, {501, 375}, 2}, {{800, 600}, {800, 600}, 8},
        {{800, 600}, {1600, 1200}, 8}, {{801, 601}, {101, 76}, 1}, // libjpeg rounds scaled sides up
        {{640, 480}, {0, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coveringScale(c.image, c.display), c.scale)
            << c.image.width() << " in " << c.display.width();

    const std::string text = EncodeBase64(sampleJpeg(800, 600));
    const Picture small = pictureFromBase64(text, QSize(100, 70));
    EXPECT_EQ(small.imageCovering(QSize(100, 70)).size(), QSize(100, 75));
    // One pixel wider than the 100x75 decode already held, so a new one at two eighths is needed.
    EXPECT_EQ(small.imageCovering(QSize(101, 70)).size(), QSize(200, 150));
    // The larger decode covers the smaller display too, so it is kept.
    EXPECT_EQ(small.imageCovering(QSize(100, 70)).size(), QSize(200, 150));
}

// The three codes come from different stages: no input at all, input that doesn't start as a JPEG,
// and a failure after a sound header. As plain numbers they pin libjpeg's numbering, which would
// shift if a message were inserted before them.
TEST(JpegDecoder, ReportsLibjpegsMessageCodes) {
    EXPECT_EQ(errorOf([] { readJpegSize({}); }), "JPEG error #42");
    EXPECT_EQ(errorOf([] { readJpegSize(seed::encodeBmp(seed::drawPhoto(1, 8, 8))); }), "JPEG error #53");
    EXPECT_EQ(errorOf([] { decodeJpeg(jpegFatalAfterHeader(), fullScale); }), "JPEG error #35");
    EXPECT_EQ(readJpegSize(sampleJpeg(33, 17)), QSize(33, 17));
}

} // namespace
