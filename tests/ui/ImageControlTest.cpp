#include "ui/ImageControl.h"

#include "images/Base64.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "seed/SamplePictures.h"
#include "ui/StagedPicture.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

const QRgb red = qRgb(220, 20, 20);
const QRgb green = qRgb(20, 200, 40);
const QRgb blue = qRgb(30, 40, 230);
const QRgb yellow = qRgb(240, 230, 10);

std::string quadrantsBmpText() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, red);
    image.setPixel(1, 0, green);
    image.setPixel(0, 1, blue);
    image.setPixel(1, 1, yellow);
    return images::EncodeBase64(seed::encodeBmp(image));
}

QImage shown(ui::ImageControl& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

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
    EXPECT_EQ(image.pixel(1, 1), red);
    EXPECT_EQ(image.pixel(78, 1), green);
    EXPECT_EQ(image.pixel(1, 38), blue);
    EXPECT_EQ(image.pixel(78, 38), yellow);
}

// The control draws its picture in horizontal bands; the bands together must show exactly what one drawing of
// the whole picture shows, without seams or gaps, also where the last band is cut short.
TEST(ImageControl, ShowsATallPictureAsOneDrawingOfItWould) {
    QImage gradient(60, 90, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 2, (x * y) % 256));
    ui::ImageControl control;
    control.resize(150, 301);
    ui::LoadPictureFromBase64(images::EncodeBase64(seed::encodeBmp(gradient)), control);

    QImage oneDrawing(control.size(), QImage::Format_RGB32);
    QPainter painter(&oneDrawing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(oneDrawing.rect(), gradient);
    painter.end();
    EXPECT_EQ(shown(control), oneDrawing);
}

// A picture many times the control's size is averaged down: a fine black and white checkerboard shows as even
// grey, where sampling it would show black and white pixels.
TEST(ImageControl, AveragesAPictureMuchLargerThanTheControl) {
    QImage checkerboard(200, 160, QImage::Format_RGB32);
    for (int y = 0; y < checkerboard.height(); ++y)
        for (int x = 0; x < checkerboard.width(); ++x)
            checkerboard.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ui::ImageControl control;
    control.resize(40, 30);
    ui::LoadPictureFromBase64(images::EncodeBase64(seed::encodeBmp(checkerboard)), control);
    const QImage image = shown(control);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NEAR(qGray(image.pixel(x, y)), 128, 24) << x << "," << y;
}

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
    control.resize(300, 200);
    shown(control);
    EXPECT_EQ(control.picture().imageCovering(QSize(1, 1)).size(), QSize(300, 225));
}

// The preview reuses the picture decoded from the staging text only where decoding would give the same one.
TEST(ImageControl, ReusesTheStagingPictureOnlyForTheSameTextAtTheSameScale) {
    const auto staging = std::make_shared<const std::string>(
        images::EncodeBase64(seed::encodeJpeg(seed::drawPhoto(5, 800, 600), 85)));
    ui::StagedPicture staged;
    ui::ImageControl details;
    details.resize(100, 70);
    staged.show(staging, details);
    const auto sharesStagedBytes = [&](const ui::ImageControl& control) {
        return control.picture().jpeg()->bytes().data() == details.picture().jpeg()->bytes().data();
    };

    // The same text read back from elsewhere, for a display the same decode covers, gets the staged picture.
    ui::ImageControl preview;
    preview.resize(90, 75);
    ui::LoadPictureFromBase64(std::string(*staging), preview, &staged);
    EXPECT_TRUE(sharesStagedBytes(preview));
    EXPECT_EQ(preview.picture().imageCovering(preview.size()),
              images::pictureFromBase64(*staging, preview.size()).imageCovering(preview.size()));

    // Another text that differs in one character, and a display that needs a larger decode, decode anew.
    std::string other = *staging;
    std::size_t changed = other.size() / 2;
    while (other[changed] == '\r' || other[changed] == '\n')
        ++changed;
    other[changed] = other[changed] == 'A' ? 'B' : 'A';
    struct Case {
        std::string text;
        QSize display;
    };
    for (const Case& c : {Case{other, QSize(100, 70)}, Case{*staging, QSize(300, 200)}}) {
        ui::ImageControl control;
        control.resize(c.display);
        ui::LoadPictureFromBase64(c.text, control, &staged);
        EXPECT_FALSE(sharesStagedBytes(control)) << c.display.width();
        const images::Picture fresh = images::pictureFromBase64(c.text, c.display);
        EXPECT_EQ(control.picture().fileBytes(), fresh.fileBytes());
        EXPECT_EQ(control.picture().imageCovering(c.display), fresh.imageCovering(c.display));
    }

    // A staging text that cannot be shown keeps nothing: the earlier picture is not reused either.
    EXPECT_THROW(staged.show(std::make_shared<const std::string>("QUJD"), details), images::ImageError);
    ui::ImageControl later;
    later.resize(100, 70);
    ui::LoadPictureFromBase64(*staging, later, &staged);
    EXPECT_FALSE(later.picture().jpeg()->bytes().data() == preview.picture().jpeg()->bytes().data());
}

// A picture decoded ahead of its show is taken only by a text holding exactly its bytes; another text is
// decoded as always, and the prepared picture is then gone.
TEST(ImageControl, AShowTakesThePreparedDecodeOnlyForItsOwnBytes) {
    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(seed::drawPhoto(6, 800, 600), 85);
    const images::Picture picture = images::pictureFromBase64(images::EncodeBase64(jpeg), QSize(1, 1));
    ui::ImageControl details;
    details.resize(100, 70);
    const auto takesPrepared = [&](const std::string& text) {
        ui::StagedPicture staged;
        staged.prepare(picture, details.size());
        staged.show(std::make_shared<const std::string>(text), details);
        return details.picture().jpeg()->bytes().data() == picture.jpeg()->bytes().data();
    };
    EXPECT_TRUE(takesPrepared(images::EncodeBase64(jpeg)));
    std::vector<std::uint8_t> other = jpeg;
    other[other.size() - 3] ^= 1; // same length, one byte of the scan data changed
    EXPECT_FALSE(takesPrepared(images::EncodeBase64(other)));
    EXPECT_EQ(details.picture().fileBytes(), other);

    ui::StagedPicture staged;
    staged.prepare(picture, details.size());
    staged.forgetPrepared();
    staged.show(std::make_shared<const std::string>(images::EncodeBase64(jpeg)), details);
    EXPECT_FALSE(details.picture().jpeg()->bytes().data() == picture.jpeg()->bytes().data());
}

// The text noted as encoded from the prepared picture is shown with its decode unread; a text noted from
// another picture is still read, and shows its own bytes.
TEST(ImageControl, AShowTrustsOnlyTheTextNotedFromThePreparedPicture) {
    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(seed::drawPhoto(6, 800, 600), 85);
    std::vector<std::uint8_t> otherJpeg = jpeg;
    otherJpeg[otherJpeg.size() - 3] ^= 1;
    const images::Picture picture = images::pictureFromBase64(images::EncodeBase64(jpeg), QSize(1, 1));
    const images::Picture other = images::pictureFromBase64(images::EncodeBase64(otherJpeg), QSize(1, 1));
    struct Case {
        const images::Picture& encoded;
        const std::vector<std::uint8_t>& shownBytes;
        bool takesPrepared;
    };
    for (const Case& c : {Case{picture, jpeg, true}, Case{other, otherJpeg, false}}) {
        ui::ImageControl details;
        details.resize(100, 70);
        ui::StagedPicture staged;
        staged.prepare(picture, details.size());
        const auto text = std::make_shared<const std::string>(images::EncodeBase64(c.shownBytes));
        staged.noteEncoded(c.encoded, text);
        staged.show(text, details);
        EXPECT_EQ(details.picture().jpeg()->bytes().data() == picture.jpeg()->bytes().data(),
                  c.takesPrepared);
        EXPECT_EQ(details.picture().fileBytes(), c.shownBytes);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
