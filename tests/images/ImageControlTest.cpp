/*
 * Checks the picture control by what it paints: each test loads base64 text into a control, grabs
 * it as an image and compares pixels. A plain widget of the same size stands for an empty control.
 * The tests also look at the picture the control holds, to see that a failed load changes nothing
 * and which size a JPEG was decoded at.
 */
#include "ui/ImageControl.h"

#include "images/Base64.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "seed/SamplePictures.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace quelmora;

namespace {

const QRgb red = qRgb(220, 20, 20);
const QRgb green = qRgb(20, 200, 40);
const QRgb blue = qRgb(30, 40, 230);
const QRgb yellow = qRgb(240, 230, 10);

// One colour for each corner, in a format without loss, so the tests can compare colours exactly.
std::string quadrantsBmpText() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, red);
    image.setPixel(1, 0, green);
    image.setPixel(0, 1, blue);
    image.setPixel(1, 1, yellow);
    return images::EncodeBase64(seed::encodeBmp(image));
}

// Grabbing paints the control without showing a window. The common pixel format lets images be
// compared with ==.
QImage shown(ui::ImageControl& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The background comes from a real widget, so the comparison holds whatever colour the platform's
// style gives it.
QImage blankControl(QSize size) {
    QWidget plain;
    plain.resize(size);
    return plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ImageControl, StretchesThePictureOverTheWholeControlWithoutKeepingItsProportions) {
    ui::ImageControl control;
    control.resize(80, 40);
    ui::LoadPictureFromBase64(quadrantsBmpText(), control);
    const QImage image = shown(control);
    ASSERT_EQ(image.size(), QSize(80, 40));
    // Kept square, the 2x2 picture would cover only 40x40 of the 80x40 control, and points near
    // the left or right edge would miss it.
    EXPECT_EQ(image.pixel(1, 1), red);
    EXPECT_EQ(image.pixel(78, 1), green);
    EXPECT_EQ(image.pixel(1, 38), blue);
    EXPECT_EQ(image.pixel(78, 38), yellow);
}

// Covers three ways to have no picture: none loaded yet, empty text loaded over a picture, and
// clear().
TEST(ImageControl, DrawsNothingWithoutAPicture) {
    ui::ImageControl control;
    control.resize(30, 20);
    EXPECT_EQ(shown(control), blankControl(control.size()));
    ui::LoadPictureFromBase64(quadrantsBmpText(), control);
    EXPECT_NE(shown(control), blankControl(control.size()));
    ui::LoadPictureFromBase64("", control);
    EXPECT_TRUE(control.picture().isEmpty());
    EXPECT_EQ(shown(control), blankControl(control.size()));
    ui::LoadPictureFromBase64(quadrantsBmpText(), control);
    control.clear();
    EXPECT_EQ(shown(control), blankControl(control.size()));
}

TEST(ImageControl, KeepsItsPictureWhenImageTextFails) {
    ui::ImageControl control;
    control.resize(40, 40);
    ui::LoadPictureFromBase64(quadrantsBmpText(), control);
    const QImage before = shown(control);
    const auto bytesBefore = control.picture().fileBytes();
    // These carry 3 and 18 bytes, so the load fails once below and once above the 14 bytes of a
    // BMP file header.
    for (const std::string text : {"QUJD", "QUJDREVGR0hJSktMTU5PUFFS"}) {
        EXPECT_THROW(ui::LoadPictureFromBase64(text, control), images::ImageError) << text;
        EXPECT_EQ(control.picture().fileBytes(), bytesBefore);
        EXPECT_EQ(shown(control), before);
    }
}

TEST(ImageControl, DecodesAJpegForItsSizeAndAgainWhenItGrows) {
    ui::ImageControl control;
    control.resize(100, 70);
    ui::LoadPictureFromBase64(images::EncodeBase64(seed::encodeJpeg(seed::drawPhoto(4, 800, 600), 85)),
                              control);
    ASSERT_EQ(control.picture().kind(), images::PictureKind::Jpeg);
    // The decode made for the control is the one a tiny display would reuse.
    EXPECT_EQ(control.picture().imageCovering(QSize(1, 1)).size(), QSize(100, 75));
    // In eighths of 800x600, two give 200x150, too small for the new size, and three give 300x225.
    control.resize(300, 200);
    // Called for the painting alone: after it the control must hold a decode that suits its new
    // size.
    shown(control);
    EXPECT_EQ(control.picture().imageCovering(QSize(1, 1)).size(), QSize(300, 225));
}

} // namespace

// Widgets need a QApplication that exists before them and outlives them, so the tests run inside
// its lifetime.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
