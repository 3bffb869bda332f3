/*
 * Checks the JPEG decoder on colours, on size limits and on very flat pictures. Four-component
 * files are encoded from known inks and must show the colours those inks print. For the limits,
 * small real JPEGs have their header's size rewritten, and the error code tells which check
 * stopped them: the cap on shown pixels, the bound on pixels per byte, or the decoding itself.
 */
#include "images/JpegDecoder.h"

#include "ImageErrorText.h"
#include "JpegFiles.h"
#include "images/PictureLimits.h"
#include "seed/SamplePictures.h"

#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <string>

using namespace quelmora::images;
using quelmora::images::test::errorOf;
using quelmora::testfiles::encodeFourComponentJpeg;
using quelmora::testfiles::InkForm;

namespace {

// The inks that print `colour` (0 is no ink): black for what all three channels lack, the rest in cyan,
// magenta and yellow.
std::array<std::uint8_t, 4> inksFor(QRgb colour) {
    // For (200, 30, 40), k is 255 - 200 = 55. Cyan is then 255 * (200 - 200) / 200 = 0, magenta
    // 255 * 170 / 200 = 216 and yellow 255 * 160 / 200 = 204. Pure black has k = 255 and would
    // divide by zero, so its other inks are set to 0.
    const int k = 255 - std::max({qRed(colour), qGreen(colour), qBlue(colour)});
    const auto ink = [k](int channel) {
        return static_cast<std::uint8_t>(k == 255 ? 0 : 255 * (255 - k - channel) / (255 - k));
    };
    return {ink(qRed(colour)), ink(qGreen(colour)), ink(qBlue(colour)), static_cast<std::uint8_t>(k)};
}

TEST(JpegDecoder, ShowsFourComponentPicturesInTheColoursTheirInksPrint) {
    // Patches of 16 pixels, whole blocks at every scale, so that JPEG's loss stays small.
    constexpr int patch = 16;
    // Six colours in three columns make a picture of 48x32. The grey needs black ink alone; the
    // others mix black with coloured inks.
    const std::vector<QRgb> colours = {qRgb(200, 30, 40),   qRgb(20, 180, 60),   qRgb(30, 60, 210),
                                       qRgb(128, 128, 128), qRgb(250, 240, 220), qRgb(40, 20, 10)};
    const int columns = 3;
    const int width = columns * patch;
    const int height = static_cast<int>(colours.size()) / columns * patch;
    // Takes coordinates of the full-size picture, so callers with a scaled image must convert
    // theirs first.
    const auto colourAt = [&](int x, int y) {
        return colours[static_cast<std::size_t>(y / patch * columns + x / patch)];
    };
    struct Case {
        std::string name;
        InkForm form;
        bool adobeMarker;
    };
    const std::vector<Case> cases = {
        {"CMYK with Adobe's marker, inverted", InkForm::Cmyk, true},
        {"CMYK without a marker, as it is", InkForm::Cmyk, false},
        {"YCCK with Adobe's marker, inverted", InkForm::Ycck, true},
    };
    for (const auto& c : cases) {
        const auto jpeg = encodeFourComponentJpeg(width, height, c.form, c.adobeMarker, [&](int x, int y) {
            auto inks = inksFor(colourAt(x, y));
            // Files with Adobe's marker hold inks inverted, so no ink is stored as 255. Both forms
            // must come out as the same colours.
            if (c.adobeMarker)
                for (auto& ink : inks)
                    ink = static_cast<std::uint8_t>(255 - ink);
            return inks;
        });
        for (const int scale : {fullScale, 1}) {
            const QImage image = decodeJpeg(jpeg, scale);
            // At scale 1 a patch shrinks to 16 * 1 / 8 = 2 pixels and the picture to 6x4.
            const int side = patch * scale / fullScale;
            ASSERT_EQ(image.size(), QSize(width, height) * scale / fullScale) << c.name;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb shown = image.pixel(x, y);
                    // Goes back to full-size coordinates: at scale 1, x = 3 becomes 3 * 16 / 2 =
                    // 24, which lies in the second column.
                    const QRgb expected = colourAt(x * patch / side, y * patch / side);
                    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
                    ASSERT_TRUE(near(qRed(shown), qRed(expected)) && near(qGreen(shown), qGreen(expected)) &&
                                near(qBlue(shown), qBlue(expected)))
                        << c.name << " at scale " << scale << ", " << x << "," << y << ": shows "
                        << QColor(shown).name().toStdString() << " for "
                        << QColor(expected).name().toStdString();
                }
        }
    }
}

TEST(JpegDecoder, RefusesAPictureLargerThanTheCapBeforeDecodingItAndTakesOneAtTheCap) {
    // Whether the size check refuses it or decoding starts: then the scan's missing tables end it at once.
    const auto base = quelmora::testfiles::withUndefinedScanTables(
        quelmora::seed::encodeJpeg(quelmora::seed::drawPhoto(1, 16, 16), 75));
    const std::string tooBig = "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG);
    const std::string decodingStarted = "JPEG error #" + std::to_string(JERR_NO_HUFF_TABLE);
    // The cases below sit right at this cap. If it changes, the build stops here until they are
    // chosen anew.
    static_assert(maxShownPixels == 8192 * 8192);
    struct Case {
        int width;
        int height;
        int scale;
        std::string message;
    };
    // Half of 16384 is 8192, just at the cap. Half of 16385 is 8192.5, which libjpeg rounds up to
    // 8193, one column too many.
    const std::vector<Case> cases = {
        {8192, 8192, fullScale, decodingStarted},
        {8193, 8192, fullScale, tooBig},
        {8192, 8193, fullScale, tooBig},
        // The cap is on the image made for showing: a larger picture decoded at half its size fits.
        {16384, 16384, 4, decodingStarted},
        {16385, 16384, 4, tooBig},
    };
    for (const auto& c : cases) {
        // Enough bytes for the pixels claimed, so that the data bound leaves the decision to the cap.
        const auto jpeg = quelmora::testfiles::withPadding(
            quelmora::testfiles::withClaimedSize(base, c.width, c.height),
            static_cast<std::size_t>(std::int64_t{c.width} * c.height / maxJpegPixelsPerByte + 1));
        EXPECT_EQ(errorOf([&] { decodeJpeg(jpeg, c.scale); }), c.message)
            << c.width << "x" << c.height << " at " << c.scale << " eighths";
    }
}

TEST(JpegDecoder, RefusesAHeaderClaimingMorePixelsThanItsBytesHoldBeforeDecodingIt) {
    const std::string claimsTooMuch = "JPEG error #" + std::to_string(JERR_INPUT_EOF);
    const QImage photo = quelmora::seed::drawPhoto(3, 16, 16);
    // One MCU of a 16x16 picture: the same data starts a wider picture with the same top-left corner.
    const auto baseline = quelmora::seed::encodeJpeg(photo, 75);
    const auto progressive = quelmora::testfiles::encodeFlatGreyJpeg(16, 16, 90);
    // Rounds down to the widest 16-row picture the bytes may claim. If they allowed 1000 pixels,
    // the width would be 62, as 62 * 16 = 992 fits and 63 * 16 = 1008 doesn't. This relies on the
    // claimed size being rewritten in place, without changing the file's length.
    const auto widthAtTheBound = [](const std::vector<std::uint8_t>& jpeg) {
        return static_cast<int>(maxJpegPixelsPerByte * static_cast<std::int64_t>(jpeg.size()) / 16);
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> jpeg;
        std::string message;
    };
    // Decoded at one eighth, 60000x60000 would be 7500x7500 pixels, which is under the cap of 8192
    // * 8192. Only the bound on the file's bytes can refuse these, so the message shows that it
    // did.
    const std::vector<Case> cases = {
        {"baseline, 60000x60000", quelmora::testfiles::withClaimedSize(baseline, 60000, 60000),
         claimsTooMuch},
        {"progressive, 12000x12000", quelmora::testfiles::withClaimedSize(progressive, 12000, 12000),
         claimsTooMuch},
        {"baseline, one column past the bound",
         quelmora::testfiles::withClaimedSize(baseline, widthAtTheBound(baseline) + 1, 16), claimsTooMuch},
        {"progressive, one column past the bound",
         quelmora::testfiles::withClaimedSize(progressive, widthAtTheBound(progressive) + 1, 16),
         claimsTooMuch},
        {"baseline, at the bound",
         quelmora::testfiles::withClaimedSize(baseline, widthAtTheBound(baseline), 16), "no error"},
        {"progressive, at the bound",
         quelmora::testfiles::withClaimedSize(progressive, widthAtTheBound(progressive), 16), "no error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { decodeJpeg(c.jpeg, 1); }), c.message) << c.name;

    // At the bound, what the data holds is shown where it belongs.
    const QImage atTheBound =
        decodeJpeg(quelmora::testfiles::withClaimedSize(baseline, widthAtTheBound(baseline), 16), fullScale);
    ASSERT_EQ(atTheBound.size(), QSize(widthAtTheBound(baseline), 16));
    const QImage alone = decodeJpeg(baseline, fullScale);
    int largestDifference = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 14; ++x) // the last columns blend with the next block's colour
            largestDifference = std::max(largestDifference,
                                         std::abs(qGray(atTheBound.pixel(x, y)) - qGray(alone.pixel(x, y))));
    EXPECT_LE(largestDifference, 2);
}

TEST(JpegDecoder, ShowsTheFlattestPictureHuffmanCodingMakes) {
    const auto jpeg = quelmora::testfiles::encodeFlatGreyJpeg(2048, 1536, 150);
    // A flat picture packs the most pixels into a byte, and the data bound must still let it
    // through. If the fixture were larger than about 15,650 bytes, the test would no longer come
    // near that case.
    ASSERT_GT(2048 * 1536 / static_cast<std::int64_t>(jpeg.size()), 200) << "pixels per byte of the fixture";
    const QImage image = decodeJpeg(jpeg, 1);
    // One eighth of 2048x1536. The grey is then checked at each pixel, so a part that was left
    // undecoded would show.
    ASSERT_EQ(image.size(), QSize(256, 192));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NEAR(qGray(image.pixel(x, y)), 150, 2) << x << "," << y;
}

} // namespace
