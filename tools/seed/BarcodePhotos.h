#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Photos of barcodes on labels, for the tests, the benchmarks and the demo, each known to show what it shows:
// the bars are drawn by ZXing's writer onto a photo-like background, turned, put in perspective, blurred and
// noised as a camera would, and saved as JPEG. Every picture follows from its recipe, seed included.
namespace quelmora::seed {

// What a label carries.
enum class Symbol {
    Ean13,
    Ean8,
    UpcA,
    UpcE,
    Ean13WrongCheckDigit, // a well-formed EAN-13 whose check digit's bars say another digit
    QrCode,               // the digits in a QR code
    Code128,              // the digits in CODE-128
};

// One label in a photo.
struct Label {
    Symbol symbol = Symbol::Ean13;
    std::string digits;            // with the check digit: 13 for EAN-13, 12 for UPC-A, 8 for EAN-8 and UPC-E
    double widthShare = 0.1;       // the bars' width as a share of the picture's width
    QPointF centreShare{0.5, 0.5}; // where the bars' centre is, as a share of the picture's size
    double angle = 0;              // degrees, clockwise
    double perspective = 0;        // how much one side of the label shrinks, as a share of its height
    int tiltedSide = 0;            // which side shrinks, 0 to 3
    QColor ink{25, 25, 30};        // the bars' colour
    QColor paper{Qt::white};       // the label's colour
    double wrap = 0;               // how far round a can the label goes: degrees at each end, 0 for flat
};

struct PhotoRecipe {
    std::uint32_t background = 1; // the seed of the photo behind the labels
    QSize size{4000, 3000};
    std::vector<Label> labels;
    double blur = 0;       // the sigma of a Gaussian blur around the labels, in pixels
    double noise = 0;      // the sigma of grey-level noise around the labels
    int quality = 90;      // JPEG quality
    double glare = 0;      // the strength (0 to 1) of a bright blob over the first label's bars
    double glareShift = 0; // where the blob is, from the bars' centre along them, as a share of their width
    std::uint32_t seed = 1;
};

struct BarcodePhoto {
    std::vector<std::uint8_t> jpeg;
    std::vector<QPointF> barCentres; // each label's bars' centre, in the picture's pixels
};

// The picture a recipe gives, before it is saved.
QImage drawBarcodePhoto(const PhotoRecipe& recipe, std::vector<QPointF>* barCentres = nullptr);
// The picture saved as JPEG at the recipe's quality.
BarcodePhoto barcodePhoto(const PhotoRecipe& recipe);

// A valid EAN-13 with a Brazilian prefix (789): twelve random digits and their check digit.
std::string randomEan13(std::mt19937& random);

// `count` recipes of one 12-megapixel photo with one EAN-13 each, mixing every distortion: any angle, bar
// widths from 8% to 40% of the picture, perspective, blur, noise and JPEG quality from 60 to 95.
std::vector<PhotoRecipe> distortionMix(std::uint32_t seed, int count);

// True when the quadrilateral `place` (corners in order around it) holds `point`.
bool placeContains(const std::array<QPointF, 4>& place, QPointF point);

} // namespace quelmora::seed
