/*
 * Draws photos whose barcode numbers and positions are known, encodes them, and checks what
 * readProductBarcodes gives back: the digits, the place and the note. Most tests start from
 * photoOf and labelOf and then change the recipe or the file form, often through a table of cases.
 * The drawing also reports the centre of each barcode, which hasBarcodeAt compares with the place
 * read. An empty note stands for a reading that worked, even one that found nothing, while a
 * picture that cannot be decoded must give a note.
 */
#include "barcode/ProductBarcodeReader.h"

#include "ConvertibleFiles.h"
#include "JpegFiles.h"
#include "barcode/ReadingNotes.h"
#include "images/JpegEncoder.h"
#include "seed/BarcodePhotos.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace quelmora;
using namespace quelmora::barcode;
using seed::Label;
using seed::PhotoRecipe;
using seed::Symbol;

namespace {

// Both numbers need a right check digit to be read at all. Weighing the first twelve digits by 1
// and 3 in turn gives 73 and 96, which the last digits 7 and 4 bring up to 80 and 100.
const std::string firstNumber = "7891000315507";
const std::string secondNumber = "7896036090244";
// Every note about an undecodable picture has to begin with this text, including those whose full
// wording the test does not fix.
constexpr const char* failedNote = "leitura do código de barras falhou: ";

// The default size holds 1.92 million pixels; tests that need a larger picture pass their own.
PhotoRecipe photoOf(std::vector<Label> labels, QSize size = {1600, 1200}) {
    PhotoRecipe recipe;
    recipe.size = size;
    recipe.labels = std::move(labels);
    return recipe;
}

Label labelOf(std::string digits, double widthShare = 0.3, double angle = 0, Symbol symbol = Symbol::Ean13) {
    Label label;
    label.symbol = symbol;
    label.digits = std::move(digits);
    label.widthShare = widthShare;
    label.angle = angle;
    return label;
}

// True when `reading` has the barcode `digits` placed over `centre`.
bool hasBarcodeAt(const BarcodeReading& reading, const std::string& digits, QPointF centre) {
    // Digits and place must match in the same barcode, so the right number reported somewhere else
    // in the picture does not count.
    return std::any_of(reading.barcodes.begin(), reading.barcodes.end(), [&](const ProductBarcode& barcode) {
        return barcode.digits == digits && seed::placeContains(barcode.place, centre);
    });
}

struct DistortionCase {
    const char* name;
    // Receives a recipe that already has one upright EAN-13 label, so it may use labels[0] without
    // a check.
    std::function<void(PhotoRecipe&)> distort;
};

// The first case changes nothing and serves as the baseline: if it fails along with the others,
// the distortions are not the cause.
const DistortionCase distortionCases[] = {
    {"upright", [](PhotoRecipe&) {}},
    {"turned a little", [](PhotoRecipe& r) { r.labels[0].angle = 23; }},
    {"turned half way between quarters", [](PhotoRecipe& r) { r.labels[0].angle = 135; }},
    {"upside down and turned", [](PhotoRecipe& r) { r.labels[0].angle = 250; }},
    {"in perspective",
     [](PhotoRecipe& r) {
         r.labels[0].angle = 10;
         r.labels[0].perspective = 0.3;
         r.labels[0].tiltedSide = 1;
     }},
    {"blurred", [](PhotoRecipe& r) { r.blur = 1.6; }},
    {"noised", [](PhotoRecipe& r) { r.noise = 14; }},
    {"at JPEG quality 60", [](PhotoRecipe& r) { r.quality = 60; }},
    {"away from the middle", [](PhotoRecipe& r) { r.labels[0].centreShare = QPointF(0.25, 0.7); }},
    {"narrow on a 12-megapixel photo",
     [](PhotoRecipe& r) {
         // 12 million pixels instead of 1.92 million, together with a width share of 0.08 instead
         // of 0.3, so the bars take up a far smaller part of a far larger picture.
         r.size = QSize(4000, 3000);
         r.labels[0].widthShare = 0.08;
         r.labels[0].angle = 200;
     }},
    {"across most of the photo",
     [](PhotoRecipe& r) {
         r.labels[0].widthShare = 0.4;
         r.labels[0].angle = 300;
     }},
};

TEST(ProductBarcodeReader, ReadsAnEan13ThroughEachDistortionWhereItIs) {
    for (const DistortionCase& c : distortionCases) {
        // Each case gets a fresh recipe, so that distortions do not add up from one case to the
        // next.
        PhotoRecipe recipe = photoOf({labelOf(firstNumber)});
        c.distort(recipe);
        const seed::BarcodePhoto photo = seed::barcodePhoto(recipe);
        const BarcodeReading reading = readProductBarcodes(photo.jpeg);
        EXPECT_TRUE(hasBarcodeAt(reading, firstNumber, photo.barCentres[0])) << c.name;
        // Exactly one barcode: a second, wrong reading of the same bars would fail here even
        // though the right one was found.
        EXPECT_EQ(reading.barcodes.size(), 1u) << c.name;
        EXPECT_EQ(reading.note, "") << c.name;
    }
}

TEST(ProductBarcodeReader, ReadsEveryBarcodeOfAPhotoOnce) {
    Label left = labelOf(firstNumber, 0.2, 10);
    left.centreShare = QPointF(0.27, 0.4);
    Label right = labelOf(secondNumber, 0.2, -15);
    right.centreShare = QPointF(0.73, 0.6);
    // The second number appears on two labels, at different sizes and angles, to show that repeats
    // are merged by their digits and not by their position.
    Label rightAgain = labelOf(secondNumber, 0.15, 80);
    rightAgain.centreShare = QPointF(0.5, 0.82);
    const seed::BarcodePhoto photo = seed::barcodePhoto(photoOf({left, right, rightAgain}));
    const BarcodeReading reading = readProductBarcodes(photo.jpeg);
    EXPECT_TRUE(hasBarcodeAt(reading, firstNumber, photo.barCentres[0]));
    // Either copy may be the one that is kept, so its place may lie over either label. Three
    // labels therefore give two barcodes.
    EXPECT_TRUE(hasBarcodeAt(reading, secondNumber, photo.barCentres[1]) ||
                hasBarcodeAt(reading, secondNumber, photo.barCentres[2]));
    EXPECT_EQ(reading.barcodes.size(), 2u);
}

struct NothingCase {
    const char* name;
    std::vector<Label> labels;
};

// Photos whose labels carry no product barcode, or none at all.
const NothingCase nothingCases[] = {
    {"no label", {}},
    {"an EAN-13 with a wrong check digit", {labelOf(firstNumber, 0.3, 12, Symbol::Ean13WrongCheckDigit)}},
    {"a QR code", {labelOf(firstNumber, 0.2, 12, Symbol::QrCode)}},
    {"CODE-128", {labelOf(firstNumber, 0.3, 12, Symbol::Code128)}},
};

TEST(ProductBarcodeReader, FindsNothingWhereThereIsNoProductBarcode) {
    for (const NothingCase& c : nothingCases) {
        const BarcodeReading reading = readProductBarcodes(seed::barcodePhoto(photoOf(c.labels)).jpeg);
        // The streamed message is evaluated only when the expectation fails, which is when there
        // is a first barcode to name.
        EXPECT_TRUE(reading.barcodes.empty()) << c.name << ": " << reading.barcodes[0].digits;
        // Finding no barcode is a normal result and leaves the note empty, unlike a picture that
        // cannot be decoded.
        EXPECT_EQ(reading.note, "") << c.name;
    }
}

std::vector<std::uint8_t> writtenByQt(const QImage& image, const char* format) {
    return testfiles::writtenByQt(image, format);
}

std::vector<std::uint8_t> greyJpeg(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // One component a pixel. Rows are copied by width and not by the image's stride, because
    // QImage may pad the end of a row.
    return images::compressJpeg(
        grey.width(), grey.height(), 1, JCS_GRAYSCALE,
        [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 90, TRUE); },
        [&](int y, std::uint8_t* row) { std::copy_n(grey.constScanLine(y), grey.width(), row); });
}

// Adobe's form, as most CMYK files are: inverted inks, no black.
std::vector<std::uint8_t> cmykJpeg(const QImage& image) {
    return testfiles::encodeFourComponentJpeg(
        image.width(), image.height(), testfiles::InkForm::Cmyk, true, [&](int x, int y) {
            // With inverted inks 255 means no ink, so red, green and blue serve directly as cyan,
            // magenta and yellow. White becomes 255, 255, 255, 255; black becomes 0, 0, 0, 255,
            // which is three full inks without the black one.
            const QRgb pixel = image.pixel(x, y);
            return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(qRed(pixel)),
                                               static_cast<std::uint8_t>(qGreen(pixel)),
                                               static_cast<std::uint8_t>(qBlue(pixel)), 255};
        });
}

struct FileFormCase {
    const char* name;
    std::function<std::vector<std::uint8_t>(const QImage&)> write;
};

const FileFormCase fileFormCases[] = {
    {"PNG", [](const QImage& image) { return writtenByQt(image, "png"); }},
    {"WebP", [](const QImage& image) { return writtenByQt(image, "webp"); }},
    {"TIFF", [](const QImage& image) { return writtenByQt(image, "tiff"); }},
    {"BMP", [](const QImage& image) { return seed::encodeBmp(image); }},
    {"HEIC", [](const QImage& image) { return seed::heicFile(image); }},
    {"greyscale JPEG", greyJpeg},
    {"CMYK JPEG", cmykJpeg},
};

TEST(ProductBarcodeReader, ReadsPicturesOfEveryFormTheImagesLayerDecodes) {
    Label label = labelOf(firstNumber, 0.3, 30);
    label.centreShare = QPointF(0.35, 0.45);
    PhotoRecipe recipe = photoOf({label}, QSize(1200, 900));
    std::vector<QPointF> centres;
    // The photo is drawn once and every form is written from the same pixels, so one centre holds
    // for all the cases, including the lossy formats.
    const QImage photo = seed::drawBarcodePhoto(recipe, &centres);
    for (const FileFormCase& c : fileFormCases) {
        const BarcodeReading reading = readProductBarcodes(c.write(photo));
        EXPECT_TRUE(hasBarcodeAt(reading, firstNumber, centres[0])) << c.name << ": " << reading.note;
    }
}

TEST(ProductBarcodeReader, ReducesALargePictureOfAnotherFormatAndPlacesItsBarcodeAtFullSize) {
    Label label = labelOf(firstNumber, 0.2, 70);
    label.centreShare = QPointF(0.7, 0.3);
    std::vector<QPointF> centres;
    // 4.32 million pixels, written below as BMP so that the reduction is tested on something other
    // than a JPEG. The centre is in full-size coordinates, so a place left in the reduced
    // picture's scale would lie too near the top left corner.
    const QImage photo = seed::drawBarcodePhoto(photoOf({label}, QSize(2400, 1800)), &centres);
    const BarcodeReading reading = readProductBarcodes(seed::encodeBmp(photo));
    EXPECT_TRUE(hasBarcodeAt(reading, firstNumber, centres[0])) << reading.note;
}

TEST(ProductBarcodeReader, PlacesABarcodeInThePictureAsItShowsUpright) {
    Label label = labelOf(firstNumber, 0.2, 5);
    label.centreShare = QPointF(0.25, 0.3);
    std::vector<QPointF> centres;
    // Stored 1600 x 1200 and shown turned right: a stored point (x, y) shows at (1200 - y, x).
    const QImage stored = seed::drawBarcodePhoto(photoOf({label}), &centres);
    // The pixels stay as stored and only the EXIF orientation tells of the turn. A stored point
    // (400, 360) has to be reported at (840, 400); a reader that ignored the tag would leave it at
    // (400, 360).
    const std::vector<std::uint8_t> jpeg =
        seed::withApp1(images::encodeJpeg(stored, 90), seed::exifWithOrientation(6));
    const BarcodeReading reading = readProductBarcodes(jpeg);
    EXPECT_TRUE(hasBarcodeAt(reading, firstNumber, QPointF(1200 - centres[0].y(), centres[0].x())));
    EXPECT_EQ(reading.barcodes.size(), 1u);
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

struct BrokenCase {
    const char* name;
    std::vector<std::uint8_t> file;
    // Null where the decoder's wording is not fixed by the test; then only the start of the note
    // is checked.
    const char* imageMessage; // what the images layer says of it, when the test knows
};

TEST(ProductBarcodeReader, APictureItCannotDecodeGivesNoBarcodesAndANote) {
    // A good JPEG is the base for the damaged ones: one keeps just its first 600 bytes, another
    // has its claimed size changed.
    const std::vector<std::uint8_t> jpeg = seed::barcodePhoto(photoOf({labelOf(firstNumber)})).jpeg;
    const BrokenCase cases[] = {
        {"no bytes", {}, "Unknown picture format"},
        {"not a picture", bytesOf("7891000315507\n"), "Unknown picture format"},
        {"a JPEG cut short", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 600), nullptr},
        // Both refused by their headers, before any pixel is allocated.
        {"a JPEG claiming 60000 x 60000 pixels", testfiles::withClaimedSize(jpeg, 60000, 60000),
         "JPEG image is too large (60000 x 60000 pixels)"},
        {"a PNG claiming 100000 x 100000 pixels", testfiles::pngClaiming(100000, 100000),
         "PNG image is too large (100000 x 100000 pixels)"},
        {"a PNG whose data is missing", testfiles::pngClaiming(1000, 1000), "PNG image is not valid"},
    };
    for (const BrokenCase& c : cases) {
        const BarcodeReading reading = readProductBarcodes(c.file);
        EXPECT_TRUE(reading.barcodes.empty()) << c.name;
        EXPECT_TRUE(reading.note.starts_with(failedNote)) << c.name << ": " << reading.note;
        // With a known message the whole note must match, which shows that the images layer's own
        // words reach the caller.
        if (c.imageMessage) {
            EXPECT_EQ(reading.note, notes::pictureUnreadable(c.imageMessage)) << c.name;
        }
    }
}

} // namespace
