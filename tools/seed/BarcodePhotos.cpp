/*
 * Turns a recipe into a photo of printed codes whose places in the picture are known. labelPicture
 * draws a label and notes where its bars lie, labelPlacement makes the transform that scales,
 * tilts and turns it, and drawBarcodePhoto lays the labels on a cached background before adding
 * glare, blur and noise, in that order. The bars' rectangle travels with the label's picture, so
 * the reported centres come from the same transform that places the pixels. Random choices come
 * from seeded generators, so that a photo or a whole mix can be made again.
 */
#include "seed/BarcodePhotos.h"

#include "seed/Ean13.h"
#include "seed/SamplePictures.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace quelmora::seed {
namespace {

// Labels are drawn at this many pixels per module, then scaled into the photo.
constexpr int modulePixels = 6;
// An EAN-13 label, in modules: the quiet zones beside the 95 modules of bars, the bars' height, the margin
// above and the band of digits below.
constexpr int quietLeft = 12;
// With the 12 modules on the left and the 95 of an EAN-13, a label is 116 modules or 696 pixels
// wide.
constexpr int quietRight = 9;
constexpr int barsModules = 64;
constexpr int marginAbove = 6;
// Holds a gap of 2 modules, digit boxes 8 high and 2 more below them.
constexpr int digitsBand = 12;
// The right-hand digits' patterns of an EAN-13, 0 to 9, one character a module ('1' is a bar).
constexpr const char* rightPatterns[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                           "1001110", "1010000", "1000100", "1001000", "1110100"};
// The check digit's modules: after the start guard (3), six left digits (42), the centre guard (5) and five
// right digits (35).
constexpr int checkDigitModule = 85;

// A picture with its bars' rectangle, where everything else on it is label.
struct LabelPicture {
    // In Format_RGB32, since wrappedRound reads its lines as QRgb.
    QImage image;
    // In pixels of `image`; for a QR code, the code's square without its quiet zone. Scale and
    // position are measured from here, not from the label's edges.
    QRectF bars;
};

// The rows of a linear code are alike, so the first one gives the whole pattern, true for a bar.
std::vector<bool> modulesOf(const ZXing::BitMatrix& matrix) {
    std::vector<bool> modules(static_cast<std::size_t>(matrix.width()));
    for (int x = 0; x < matrix.width(); ++x)
        modules[static_cast<std::size_t>(x)] = matrix.get(x, 0);
    return modules;
}

// Both EAN-13 symbols end at the plain format: the one with a wrong check digit is first encoded
// correctly, then altered by linearModules. Without a `default`, a compiler can warn about a new
// Symbol that has no case.
ZXing::BarcodeFormat writerFormat(Symbol symbol) {
    switch (symbol) {
    case Symbol::Ean8:
        return ZXing::BarcodeFormat::EAN8;
    case Symbol::UpcA:
        return ZXing::BarcodeFormat::UPCA;
    case Symbol::UpcE:
        return ZXing::BarcodeFormat::UPCE;
    case Symbol::Code128:
        return ZXing::BarcodeFormat::Code128;
    case Symbol::QrCode:
        return ZXing::BarcodeFormat::QRCode;
    case Symbol::Ean13:
    case Symbol::Ean13WrongCheckDigit:
        break;
    }
    return ZXing::BarcodeFormat::EAN13;
}

std::vector<bool> linearModules(const Label& label) {
    // No margin and a size of 0 by 0 give one column per module, starting at the first guard bar.
    // checkDigitModule counts from there, so a margin would put the redrawn digit in the wrong
    // place.
    std::vector<bool> modules = modulesOf(
        ZXing::MultiFormatWriter(writerFormat(label.symbol)).setMargin(0).encode(label.digits, 0, 0));
    if (label.symbol == Symbol::Ean13WrongCheckDigit) {
        // ZXing's writer refuses a wrong check digit, so the check digit's bars are redrawn for another one.
        const int wrong = (label.digits.back() - '0' + 1) % 10;
        // Digits ending in 4 get the bars of 5, and 9 wraps to 0. Modules 85 to 91 change; the end
        // guard in 92 to 94 stays.
        for (int i = 0; i < 7; ++i)
            modules[static_cast<std::size_t>(checkDigitModule + i)] = rightPatterns[wrong][i] == '1';
    }
    return modules;
}

// `label` as it shows wrapped round a can whose axis runs along the bars, `wrap` degrees each way from the
// middle: columns crowd towards the ends, which also turn darker away from the light. `bars` follows.
LabelPicture wrappedRound(const LabelPicture& label, double wrap) {
    const double halfWidth = label.image.width() / 2.0;
    // Half the label is the arc from the middle to one end, and arc over angle is the radius: 696
    // pixels with a wrap of 60 give 348 / 1.047 = 332.3. A wrap of 0 would divide by zero, so
    // linearLabel comes here only for larger values.
    const double radius = halfWidth / (wrap * std::numbers::pi / 180);
    // From a column of the flat label to where it shows from the front. The bars' edges need this
    // direction; the pixel loop uses the inverse.
    const auto shown = [&](double x) { return halfWidth + radius * std::sin((x - halfWidth) / radius); };
    // In the same example 2 * 332.3 * sin 60° is 575.6, so 576 columns, and `shift` is the 60
    // pixels lost at each end.
    const int width = static_cast<int>(std::ceil(2 * radius * std::sin(halfWidth / radius)));
    const double shift = (label.image.width() - width) / 2.0;
    QImage wrapped(width, label.image.height(), QImage::Format_RGB32);
    for (int y = 0; y < wrapped.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(label.image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(wrapped.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Working back from each output column to its source leaves no gaps. The clamp keeps
            // the value within the domain of asin when rounding goes past the edge.
            const double across = std::clamp((x + 0.5 + shift - halfWidth) / radius, -1.0, 1.0);
            const double source = halfWidth + radius * std::asin(across);
            const QRgb pixel = in[std::clamp(static_cast<int>(source), 0, label.image.width() - 1)];
            // `across` is the sine of the angle from the middle, so the root is its cosine: full
            // light in the middle, 0.7 + 0.3 * 0.5 = 0.85 at 60 degrees.
            const double light = 0.7 + 0.3 * std::sqrt(1 - across * across);
            out[x] = qRgb(static_cast<int>(qRed(pixel) * light), static_cast<int>(qGreen(pixel) * light),
                          static_cast<int>(qBlue(pixel) * light));
        }
    }
    const double left = shown(label.bars.left()) - shift;
    const double right = shown(label.bars.right()) - shift;
    return {wrapped, QRectF(left, label.bars.top(), right - left, label.bars.height())};
}

// A bar code on a label of its paper colour, with blocks standing for the digits under the bars.
LabelPicture linearLabel(const Label& label) {
    const std::vector<bool> modules = linearModules(label);
    const int width = quietLeft + static_cast<int>(modules.size()) + quietRight;
    const int height = marginAbove + barsModules + digitsBand;
    QImage image(width * modulePixels, height * modulePixels, QImage::Format_RGB32);
    image.fill(label.paper);
    QPainter painter(&image);
    const QColor& ink = label.ink;
    for (std::size_t x = 0; x < modules.size(); ++x)
        if (modules[x])
            painter.fillRect((quietLeft + static_cast<int>(x)) * modulePixels, marginAbove * modulePixels,
                             modulePixels, barsModules * modulePixels, ink);
    painter.setPen(QPen(ink, modulePixels));
    painter.setBrush(Qt::NoBrush);
    const int digitsTop = (marginAbove + barsModules + 2) * modulePixels;
    const int digits = static_cast<int>(label.digits.size());
    // Whole modules per digit, rounded down: 95 / 13 = 7 for an EAN-13, 67 / 8 = 8 for an EAN-8.
    // The digits must not be empty, as their count divides here.
    const int digitModules = static_cast<int>(modules.size()) / digits;
    for (int digit = 0; digit < digits; ++digit) {
        // An EAN-13's first digit stands left of its bars, and its right half after the centre guard.
        const int left =
            digits == 13 ? quietLeft - 7 + digit * 7 + (digit > 6 ? 5 : 0) : quietLeft + digit * digitModules;
        // The pen is one module wide and spreads half a module either side of the outline, so a
        // 7-module digit gets a box 6 modules wide and a gap of one to its neighbour.
        painter.drawRect((left + 1) * modulePixels, digitsTop, (digitModules - 2) * modulePixels,
                         8 * modulePixels);
    }
    // Painting ends before the image is copied or wrappedRound reads its lines.
    painter.end();
    const QRectF bars(quietLeft * modulePixels, marginAbove * modulePixels,
                      static_cast<double>(modules.size()) * modulePixels, barsModules * modulePixels);
    return label.wrap > 0 ? wrappedRound({image, bars}, label.wrap) : LabelPicture{image, bars};
}

// Drawn flat and black on white: of the label's fields only the digits are used, not its ink,
// paper or wrap.
LabelPicture qrLabel(const Label& label) {
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(label.digits, 0, 0);
    constexpr int quiet = 4;
    const int side = matrix.width() + 2 * quiet;
    QImage image(side * modulePixels, side * modulePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect((quiet + x) * modulePixels, (quiet + y) * modulePixels, modulePixels,
                                 modulePixels, Qt::black);
    const double codeSide = matrix.width() * modulePixels;
    return {image, QRectF(quiet * modulePixels, quiet * modulePixels, codeSide, codeSide)};
}

LabelPicture labelPicture(const Label& label) {
    return label.symbol == Symbol::QrCode ? qrLabel(label) : linearLabel(label);
}

// Where the label's pixels go in the photo, its bars' centre at the photo's origin: scaled so that the bars
// take their share of the photo's width, one side shrunk for the perspective, then turned.
QTransform labelPlacement(const Label& label, const LabelPicture& picture, QSize photo) {
    // A share of 0.1 in a photo 4000 pixels wide makes the bars 400 pixels across before
    // perspective; bars drawn 570 pixels wide are then scaled by 0.70.
    const double scale = label.widthShare * photo.width() / picture.bars.width();
    // The origin is the bars' centre and not the label's, which differ because the quiet zones are
    // unequal.
    const QTransform centred =
        QTransform::fromTranslate(-picture.bars.center().x(), -picture.bars.center().y()) *
        QTransform::fromScale(scale, scale);
    const QPolygonF flat = centred.map(QPolygonF(QRectF(picture.image.rect())));
    QPolygonF tilted = flat;
    // Corners in order: top left, top right, bottom right, bottom left; side 0 is the right one.
    const int first = (label.tiltedSide + 1) % 4;
    const int second = (label.tiltedSide + 2) % 4;
    // Both corners move towards the middle of their side: a perspective of 0.3 leaves the side 70%
    // of its length, and 0 leaves the label as it was.
    const QPointF middle = (flat[first] + flat[second]) / 2;
    tilted[first] = flat[first] + (middle - flat[first]) * label.perspective;
    tilted[second] = flat[second] + (middle - flat[second]) * label.perspective;
    QTransform perspective;
    // A polygon made from a rectangle repeats its first corner to close itself, while quadToQuad
    // takes exactly four points, hence first(4).
    QTransform::quadToQuad(flat.first(4), tilted.first(4), perspective);
    // Qt applies the factors from left to right, so the tilt is made on the upright label and then
    // turns with it.
    return centred * perspective * QTransform().rotate(label.angle);
}

// Each background is drawn once per seed and size and kept until the program ends; a new map entry
// is a null image, which triggers the drawing. The reference stays valid as the map grows.
const QImage& background(std::uint32_t seed, QSize size) {
    static std::map<std::pair<std::uint32_t, std::pair<int, int>>, QImage> drawn;
    QImage& photo = drawn[{seed, {size.width(), size.height()}}];
    if (photo.isNull())
        photo = seed::drawPhoto(seed, size.width(), size.height());
    return photo;
}

// Reaches three sigmas each way: a sigma of 2 gives a radius of 6 and 13 weights. Dividing by
// their sum keeps the brightness unchanged. Sigma must be above 0.
std::vector<double> gaussianKernel(double sigma) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<std::size_t>(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& weight : kernel)
        weight /= sum;
    return kernel;
}

// One pass of a separable blur over `area`: along rows when `horizontal`, else along columns.
void blurPass(QImage& image, QRect area, const std::vector<double>& kernel, bool horizontal) {
    const int radius = static_cast<int>(kernel.size() / 2);
    // The kernel reaches past `area`, so its surroundings are read too. At the photo's border the
    // clamps below repeat the edge pixel.
    const QRect read = area.adjusted(-radius, -radius, radius, radius).intersected(image.rect());
    // A copy, because the loop overwrites pixels that their neighbours still need unblurred.
    const QImage source = image.copy(read);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            double r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = horizontal ? std::clamp(x + k, read.left(), read.right()) : x;
                const int sy = horizontal ? y : std::clamp(y + k, read.top(), read.bottom());
                const QRgb pixel =
                    reinterpret_cast<const QRgb*>(source.constScanLine(sy - read.top()))[sx - read.left()];
                const double weight = kernel[static_cast<std::size_t>(k + radius)];
                r += qRed(pixel) * weight;
                g += qGreen(pixel) * weight;
                b += qBlue(pixel) * weight;
            }
            out[x] = qRgb(static_cast<int>(r + 0.5), static_cast<int>(g + 0.5), static_cast<int>(b + 0.5));
        }
    }
}

// One draw shifts all three channels alike, so the grain changes brightness and not hue, except
// where a channel is clamped. Pixels are visited in a fixed order, so a seed gives the same grain.
void addNoise(QImage& image, QRect area, double sigma, std::mt19937& random) {
    std::normal_distribution<double> noise(0, sigma);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d = static_cast<int>(std::lround(noise(random)));
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255),
                           std::clamp(qBlue(p) + d, 0, 255));
        }
    }
}

// A bright blob, as a lamp's reflection on a glossy label, over the first label's bars around `barsCentre`.
void addGlare(QImage& photo, const PhotoRecipe& recipe, QPointF barsCentre) {
    const Label& label = recipe.labels.front();
    const double barsWidth = label.widthShare * recipe.size.width();
    const double turn = label.angle * std::numbers::pi / 180;
    // Follows the bars' own direction as the label is turned: a glareShift of 0.5 puts the blob on
    // one end of the bars, 0 in their middle.
    const QPointF centre =
        barsCentre + QPointF(std::cos(turn), std::sin(turn)) * (recipe.glareShift * barsWidth);
    // A quarter of the bars' width, so the blob spans half of it: 200 pixels over bars of 400.
    const double radius = 0.25 * barsWidth;
    QRadialGradient blob(centre, radius);
    blob.setColorAt(0, QColor(255, 255, 255, static_cast<int>(255 * recipe.glare)));
    blob.setColorAt(0.5, QColor(255, 255, 255, static_cast<int>(200 * recipe.glare)));
    blob.setColorAt(1, QColor(255, 255, 255, 0));
    QPainter painter(&photo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blob);
    painter.drawEllipse(centre, radius, radius);
}

double uniform(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

} // namespace

// Centres are added to the end of `barCentres`, in the order of the recipe's labels; what it held
// before stays.
QImage drawBarcodePhoto(const PhotoRecipe& recipe, std::vector<QPointF>* barCentres) {
    QImage photo = background(recipe.background, recipe.size).copy();
    QRectF touched;
    std::vector<QPointF> centres;
    {
        // This painter's scope closes before addGlare opens its own painter on the photo and
        // blurPass writes to its lines.
        QPainter painter(&photo);
        // Labels are mostly scaled by fractions, as from 6 pixels a module to 4.2; picking nearest
        // pixels would make bars of equal width uneven.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Label& label : recipe.labels) {
            const LabelPicture picture = labelPicture(label);
            const QPointF centre(label.centreShare.x() * recipe.size.width(),
                                 label.centreShare.y() * recipe.size.height());
            const QTransform placement = labelPlacement(label, picture, recipe.size) *
                                         QTransform::fromTranslate(centre.x(), centre.y());
            painter.setTransform(placement);
            painter.drawImage(0, 0, picture.image);
            touched |= placement.mapRect(QRectF(picture.image.rect()));
            // Mapped through the whole placement, since perspective can shift the bars' centre
            // within the label.
            centres.push_back(placement.map(picture.bars.center()));
        }
    }
    if (recipe.glare > 0 && !centres.empty())
        addGlare(photo, recipe, centres.front());
    if (barCentres)
        barCentres->insert(barCentres->end(), centres.begin(), centres.end());
    // Wider than the kernel's radius, so the blur fades out inside the area: a sigma of 2 gives a
    // margin of 10 against a radius of 6. The rest of the photo is left alone, which saves time on
    // large pictures.
    const double margin = 4 * recipe.blur + 2;
    const QRect area =
        touched.adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(photo.rect());
    if (recipe.blur > 0) {
        const std::vector<double> kernel = gaussianKernel(recipe.blur);
        blurPass(photo, area, kernel, true);
        blurPass(photo, area, kernel, false);
    }
    if (recipe.noise > 0) {
        // Noise follows the blur, which would otherwise average the grain away.
        std::mt19937 random(recipe.seed);
        addNoise(photo, area, recipe.noise, random);
    }
    return photo;
}

BarcodePhoto barcodePhoto(const PhotoRecipe& recipe) {
    BarcodePhoto result;
    const QImage photo = drawBarcodePhoto(recipe, &result.barCentres);
    result.jpeg = seed::encodeJpeg(photo, recipe.quality);
    return result;
}

// Nine digits are drawn after the prefix; the check digit is computed from those twelve.
std::string randomEan13(std::mt19937& random) {
    std::string digits = "789";
    std::uniform_int_distribution<int> digit(0, 9);
    while (digits.size() < 12)
        digits += static_cast<char>('0' + digit(random));
    return digits + static_cast<char>('0' + seed::ean13CheckDigit(digits));
}

// One generator feeds every recipe in turn, so adding, dropping or moving a draw changes all
// values after it. The standard fixes the generator's numbers but not the distributions' results,
// so another standard library may give another mix.
std::vector<PhotoRecipe> distortionMix(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::vector<PhotoRecipe> recipes;
    for (int i = 0; i < count; ++i) {
        PhotoRecipe recipe;
        recipe.seed = random();
        recipe.background = 1 + static_cast<std::uint32_t>(i % 4);
        recipe.size = random() % 2 == 0 ? QSize(4000, 3000) : QSize(3000, 4000);
        Label label;
        label.digits = randomEan13(random);
        label.widthShare = uniform(random, 0.08, 0.40);
        label.angle = uniform(random, 0, 360);
        if (random() % 2 == 0) {
            label.perspective = uniform(random, 0, 0.3);
            label.tiltedSide = static_cast<int>(random() % 4);
        }
        // Blur is set against the width of a module, from 2.5 pixels (0.08 * 3000 / 95) to 16.8
        // (0.40 * 4000 / 95), so that small codes are not smeared more than large ones.
        const double modulePixelsInPhoto = label.widthShare * recipe.size.width() / 95;
        if (random() % 5 < 3)
            recipe.blur = uniform(random, 0, 0.35) * modulePixelsInPhoto;
        recipe.noise = uniform(random, 0, 12);
        recipe.quality = std::uniform_int_distribution<int>(60, 95)(random);
        // Anywhere the whole label fits in the photo.
        const LabelPicture picture = labelPicture(label);
        // The placement does not read centreShare, so it can be measured before that is chosen.
        // The extent is relative to the bars' centre, so its left and top are negative.
        const QRectF extent =
            labelPlacement(label, picture, recipe.size).mapRect(QRectF(picture.image.rect()));
        // An extent from -250 to 240 in a width of 4000 allows 250 to 3760. The max keeps the
        // upper bound from falling below the lower one.
        const double x =
            uniform(random, -extent.left(), std::max(-extent.left(), recipe.size.width() - extent.right()));
        const double y =
            uniform(random, -extent.top(), std::max(-extent.top(), recipe.size.height() - extent.bottom()));
        label.centreShare = QPointF(x / recipe.size.width(), y / recipe.size.height());
        recipe.labels.push_back(label);
        recipes.push_back(recipe);
    }
    return recipes;
}

// The corners must go round the shape: in a crossed order the outline becomes two triangles and
// points between them count as outside.
bool placeContains(const std::array<QPointF, 4>& place, QPointF point) {
    return QPolygonF({place[0], place[1], place[2], place[3]}).containsPoint(point, Qt::OddEvenFill);
}

} // namespace quelmora::seed
