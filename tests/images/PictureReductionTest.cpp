/*
 * Pictures are shrunk either to a longest side in pixels or to a file size in bytes, and the
 * resulting JPEG is read back as a new Picture. The tests thus judge the bytes themselves and not
 * just the size reported beside them. Byte limits are worked out from sizes measured in the same
 * test, apart from one that is too small for any result.
 */
#include "images/PictureReduction.h"

#include "Quadrants.h"
#include "images/FileFormat.h"
#include "images/JpegEncoder.h"
#include "images/JpegPicture.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace quelmora::images;
using namespace quelmora::testfiles;
using quelmora::seed::exifWithOrientation;
using quelmora::seed::withApp1;

namespace {

Picture jpegPicture(std::vector<std::uint8_t> bytes) {
    return Picture(JpegPicture(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))));
}

Picture reread(const ReducedPicture& reduced) {
    return jpegPicture(reduced.jpeg);
}

// A photo with fine grain, which JPEG cannot make small: its size follows its pixel count closely.
Picture grainyPhoto(int width, int height) {
    // The fixed seed repeats the same noise in each run; about one pixel in three gets a random
    // colour.
    QImage image = quelmora::seed::drawPhoto(7, width, height);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (random() % 3 == 0)
                image.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    return jpegPicture(encodeJpeg(image, 98));
}

TEST(PictureReduction, ReducesToTheLongestSideUprightAndNeverEnlarges) {
    // Stored 64 x 32 and turned a quarter by its tag: it shows 32 x 64.
    const Picture turned =
        jpegPicture(withApp1(encodeJpeg(quadrantImage(QSize(64, 32)), 95), exifWithOrientation(6)));
    struct Case {
        int longestSide;
        QSize size;
    };
    // A longest side of 16 is a quarter of 64, so 32 x 64 becomes 8 x 16; 1000 is more than the
    // picture has and changes nothing.
    for (const Case& c : {Case{16, QSize(8, 16)}, Case{64, QSize(32, 64)}, Case{1000, QSize(32, 64)}}) {
        const ReducedPicture reduced = reducedToLongestSide(turned, c.longestSide);
        EXPECT_EQ(reduced.size, c.size) << c.longestSide;
        ASSERT_EQ(fileFormatOfHead(reduced.jpeg), FileFormat::Jpeg);
        // Stored upright, with no tag left to turn it again.
        const QImage shown = reread(reduced).imageCovering(c.size);
        EXPECT_EQ(shown.size(), c.size) << c.longestSide;
        EXPECT_EQ(cornerColours(shown), "BRYG") << c.longestSide;
    }
}

TEST(PictureReduction, FindsNearlyTheLargestSideThatFits) {
    const Picture photo = grainyPhoto(600, 400);
    // The limits are shares of what the reduction itself makes at full size, so they hold whatever
    // quality it encodes with.
    const std::size_t full = reducedToLongestSide(photo, 600).jpeg.size();
    for (const std::size_t maxBytes : {full / 2, full / 5, full / 20}) {
        const std::optional<ReducedPicture> reduced = largestReductionWithin(photo, maxBytes);
        ASSERT_TRUE(reduced) << maxBytes;
        EXPECT_LE(reduced->jpeg.size(), maxBytes);
        EXPECT_EQ(reread(*reduced).size(), reduced->size);
        // No side a fifth longer would have fitted: the steps do not stop far below the largest.
        const int longest = std::max(reduced->size.width(), reduced->size.height());
        // A longest side of 300 is tried again at 360. Above 500 the side asked for passes 600,
        // and as nothing is enlarged the full picture is compared, which is over each of these
        // limits.
        EXPECT_GT(reducedToLongestSide(photo, longest * 6 / 5).jpeg.size(), maxBytes) << maxBytes;
    }
}

TEST(PictureReduction, APictureThatFitsKeepsItsSizeAndOneThatCannotFitGivesNothing) {
    const Picture photo = grainyPhoto(300, 200);
    const std::optional<ReducedPicture> whole = largestReductionWithin(photo, photo.fileBytes().size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size, QSize(300, 200));
    // Too small a limit gives an empty optional, not an exception.
    EXPECT_FALSE(largestReductionWithin(photo, 200));
}

} // namespace
