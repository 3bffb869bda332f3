#include "images/ExifOrientation.h"

#include "Quadrants.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/JpegEncoder.h"
#include "seed/PhonePhotos.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmora::images;
using namespace quelmora::testfiles;
using quelmora::seed::ByteOrder;
using quelmora::seed::exifWithOrientation;
using quelmora::seed::withApp1;

namespace {

// Stored wider than high, so that a picture shown turned a quarter is higher than wide.
constexpr QSize storedSize{64, 32};

std::vector<std::uint8_t> quadrantJpeg() {
    static const std::vector<std::uint8_t> jpeg = encodeJpeg(quadrantImage(storedSize), 95);
    return jpeg;
}

// A picture as the listing, the details page and the thumbnails get it: from its image text.
Picture shownFromText(const std::vector<std::uint8_t>& jpeg, QSize display) {
    return pictureFromBase64(EncodeBase64(jpeg), display);
}

struct OrientationCase {
    std::string name;
    std::vector<std::uint8_t> exif; // the APP1 segment's contents; none when empty
    std::string corners;            // top left, top right, bottom left, bottom right as shown
    bool turned;                    // shown higher than wide
};

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ExifOrientation, ShowsTheStoredPictureUprightAsItsTagSays) {
    // Stored: red top left, green top right, blue bottom left, yellow bottom right ("RGBY").
    const std::vector<OrientationCase> cases = {
        {"no EXIF segment", {}, "RGBY", false},
        {"1 upright", exifWithOrientation(1), "RGBY", false},
        {"2 mirrored", exifWithOrientation(2), "GRYB", false},
        {"3 upside down", exifWithOrientation(3), "YBGR", false},
        {"4 mirrored upside down", exifWithOrientation(4), "BYRG", false},
        {"5 transposed", exifWithOrientation(5), "RBGY", true},
        {"6 turned right", exifWithOrientation(6), "BRYG", true},
        {"7 transversed", exifWithOrientation(7), "YGBR", true},
        {"8 turned left", exifWithOrientation(8), "GYRB", true},
        {"6 in Motorola order", exifWithOrientation(6, ByteOrder::Motorola), "BRYG", true},
        {"0 is no orientation", exifWithOrientation(0), "RGBY", false},
        {"9 is no orientation", exifWithOrientation(9), "RGBY", false},
        {"255 is no orientation", exifWithOrientation(255), "RGBY", false},
        {"6 stored as LONG is malformed", exifWithOrientation(6, ByteOrder::Intel, 4), "RGBY", false},
        {"6 in a directory cut short", cut(exifWithOrientation(6), 20), "RGBY", false},
        {"6 without its TIFF header", cut(exifWithOrientation(6), 8), "RGBY", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto jpeg = c.exif.empty() ? quadrantJpeg() : withApp1(quadrantJpeg(), c.exif);
        const QSize shown = c.turned ? storedSize.transposed() : storedSize;
        const Picture picture = shownFromText(jpeg, shown);
        ASSERT_EQ(picture.kind(), PictureKind::Jpeg);
        EXPECT_EQ(picture.jpeg()->size(), shown);
        const QImage image = picture.imageCovering(shown);
        EXPECT_EQ(image.size(), shown);
        EXPECT_EQ(cornerColours(image), c.corners);
        // The stored bytes stay as they were, tag and all.
        EXPECT_EQ(picture.fileBytes(), jpeg);
    }
}

TEST(ExifOrientation, ATurnedPictureIsDecodedAtTheScaleThatCoversTheDisplayUpright) {
    // Shown 32 x 64: half of each side covers a 16 x 32 display; the stored 64 x 32 would need the full size.
    const auto jpeg = withApp1(quadrantJpeg(), exifWithOrientation(6));
    const QSize display(16, 32);
    const Picture picture = shownFromText(jpeg, display);
    EXPECT_EQ(picture.jpeg()->decodedScale(), 4);
    const QImage image = picture.imageCovering(display);
    EXPECT_EQ(image.size(), display);
    EXPECT_EQ(cornerColours(image), "BRYG");
    EXPECT_TRUE(picture.isDecodedFor(display));
}

} // namespace
