/*
 * Reads product barcodes from 8-bit grey pictures with ZXing, either in the whole picture or row
 * by row in a cropped window. Both ways pass ZXing's result through productBarcodeOf, which maps
 * the symbology and checks the digits again, so a result that fails there counts as nothing read.
 * readWholeEachWay returns what its attempts found without choosing between them. readWindowRows
 * counts the digits its rows give and returns a barcode only when one set of digits leads clearly.
 */
#include "barcode/ZxingReading.h"

#include "barcode/Gtin.h"

#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <map>
#include <vector>

namespace quelmora::barcode {
namespace {

// A window's digits need at least this many row readings, and this many times the readings of any other
// digits.
constexpr int minAgreeingRows = 3;
constexpr int minLead = 3;
// The contrast is measured between these shares of the window's pixels, darkest first, so that a few
// outliers do not set it.
constexpr double darkShare = 0.02;
constexpr double lightShare = 0.98;

std::optional<ProductSymbology> symbologyOf(ZXing::BarcodeFormat format) {
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return ProductSymbology::Ean13;
    case ZXing::BarcodeFormat::EAN8:
        return ProductSymbology::Ean8;
    case ZXing::BarcodeFormat::UPCA:
        return ProductSymbology::UpcA;
    case ZXing::BarcodeFormat::UPCE:
        return ProductSymbology::UpcE;
    default:
        return std::nullopt;
    }
}

// The digits as a caller compares them: a UPC-A takes its EAN-13 form.
std::optional<std::string> normalisedDigits(ProductSymbology symbology, std::string digits) {
    // The length is tested first, so the check digit is computed on digits of the expected count.
    switch (symbology) {
    case ProductSymbology::Ean13:
        return digits.size() == 13 && hasValidCheckDigit(digits) ? std::optional(digits) : std::nullopt;
    case ProductSymbology::Ean8:
        return digits.size() == 8 && hasValidCheckDigit(digits) ? std::optional(digits) : std::nullopt;
    case ProductSymbology::UpcA:
        // 036000291452 becomes 0036000291452. The leading zero leaves the check digit valid, as
        // the weights count from the right.
        if (digits.size() == 12)
            digits.insert(0, 1, '0');
        return digits.size() == 13 && digits[0] == '0' && hasValidCheckDigit(digits) ? std::optional(digits)
                                                                                     : std::nullopt;
    case ProductSymbology::UpcE: {
        // The check digit of a UPC-E belongs to its expanded UPC-A form, so that form is tested
        // while the short digits are returned.
        const std::optional<std::string> upcA = expandedUpcE(digits);
        return upcA && hasValidCheckDigit(*upcA) ? std::optional(digits) : std::nullopt;
    }
    }
    return std::nullopt;
}

// The settings common to all readings; callers add rotation, downscaling, line count and threshold
// on top.
ZXing::DecodeHints productHints() {
    return ZXing::DecodeHints()
        .setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA |
                    ZXing::BarcodeFormat::UPCE)
        .setTryHarder(true)
        .setTryDownscale(false)
        .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
}

// The view points at the image's own pixels, so the image must outlive it. The line length is
// passed because QImage pads rows to four bytes: a width of 101 takes 104.
ZXing::ImageView viewOf(const QImage& grey) {
    return {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
            static_cast<int>(grey.bytesPerLine())};
}

// `grey` stretched so that the middle of its contrast falls on ZXing's fixed threshold.
QImage stretchedContrast(const QImage& grey) {
    // Copied row by row to leave the padding out, which would otherwise count as pixels.
    std::vector<std::uint8_t> values;
    values.reserve(static_cast<std::size_t>(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        values.insert(values.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    if (values.empty())
        return grey;
    // Finds the value at a share of the sorted order without a full sort. With 1000 pixels, 0.02
    // gives index 19 and 0.98 gives index 979. Reordering `values` does no harm, as the next call
    // needs the same set in whatever order.
    const auto at = [&](double share) {
        const auto nth =
            values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
        std::nth_element(values.begin(), nth, values.end());
        return static_cast<int>(*nth);
    };
    const int dark = at(darkShare);
    const int light = at(lightShare);
    QImage stretched(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const std::uint8_t* in = grey.constScanLine(y);
        std::uint8_t* out = stretched.scanLine(y);
        // With dark 60 and light 180, a pixel of 120 becomes 60 * 255 / 120 = 127, and pixels
        // outside that range are clamped to 0 or 255. A window of one shade has no range to divide
        // by and turns black.
        for (int x = 0; x < grey.width(); ++x)
            out[x] = static_cast<std::uint8_t>(
                light > dark ? std::clamp((in[x] - dark) * 255 / (light - dark), 0, 255) : 0);
    }
    return stretched;
}

struct Votes {
    // Counts readings from both thresholds, so one row can add two.
    int rows = 0;
    ProductBarcode barcode; // as the first row read it
};

} // namespace

std::optional<ProductBarcode> productBarcodeOf(const ZXing::Result& result) {
    const std::optional<ProductSymbology> symbology = symbologyOf(result.format());
    if (!result.isValid() || !symbology)
        return std::nullopt;
    const ZXing::ByteArray& bytes = result.bytes();
    // The digits come from the raw bytes of the result and are not yet known to be of the right
    // length.
    std::optional<std::string> digits = normalisedDigits(*symbology, std::string(bytes.begin(), bytes.end()));
    if (!digits)
        return std::nullopt;
    ProductBarcode barcode{*symbology, std::move(*digits), {}};
    for (std::size_t corner = 0; corner < barcode.place.size(); ++corner)
        barcode.place[corner] = QPointF(result.position()[corner].x, result.position()[corner].y);
    return barcode;
}

std::vector<ProductBarcode> readWholeEachWay(const QImage& grey) {
    // As the library reads by default: its local threshold, and a look at a third of the size as well.
    const ZXing::DecodeHints asLibrary = productHints().setTryRotate(true).setTryDownscale(true);
    const ZXing::DecodeHints globalThreshold =
        ZXing::DecodeHints(asLibrary).setBinarizer(ZXing::Binarizer::GlobalHistogram);
    std::vector<ProductBarcode> readings;
    // Adds a reading if there is one, with its corners divided by `scale` to return to the pixels
    // of `grey`: (120, 80) in the doubled picture becomes (60, 40).
    const auto read = [&](const QImage& image, const ZXing::DecodeHints& hints, double scale) {
        std::optional<ProductBarcode> barcode = productBarcodeOf(ZXing::ReadBarcode(viewOf(image), hints));
        if (!barcode)
            return;
        for (QPointF& corner : barcode->place)
            corner /= scale;
        readings.push_back(std::move(*barcode));
    };
    read(grey, asLibrary, 1);
    read(grey, globalThreshold, 1);
    // A small picture gets five attempts in all, a larger one just the two above. Stretching keeps
    // the size, so its scale stays 1.
    if (std::max(grey.width(), grey.height()) <= smallPictureSide) {
        const QImage twice = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        read(twice, asLibrary, 2);
        read(twice, globalThreshold, 2);
        read(stretchedContrast(grey), asLibrary, 1);
    }
    return readings;
}

std::optional<ProductBarcode> readWindowRows(const QImage& window) {
    const QImage stretched = stretchedContrast(window);
    // An image one row high has a single line to offer, so ZXing must accept one; agreement
    // between lines is judged by the votes instead.
    const ZXing::DecodeHints rowHints = productHints().setTryRotate(false).setMinLineCount(1);
    // The stretched copy goes with the fixed threshold, because stretching is what puts the middle
    // of the contrast there.
    const std::pair<const QImage*, ZXing::Binarizer> readings[] = {
        {&window, ZXing::Binarizer::GlobalHistogram}, {&stretched, ZXing::Binarizer::FixedThreshold}};
    // Keyed by normalised digits, so a UPC-A and an EAN-13 reading of the same code add to one
    // count.
    std::map<std::string, Votes> votes;
    for (const auto& [image, binarizer] : readings) {
        for (int row = 0; row < image->height(); ++row) {
            const ZXing::ImageView line = viewOf(*image).cropped(0, row, image->width(), 1);
            std::optional<ProductBarcode> read = productBarcodeOf(
                ZXing::ReadBarcode(line, ZXing::DecodeHints(rowHints).setBinarizer(binarizer)));
            if (!read)
                continue;
            Votes& forDigits = votes[read->digits];
            // The first row with these digits supplies the place. ZXing saw a picture one row
            // high, so the row number is added to bring the corners back into the window.
            if (forDigits.rows++ == 0) {
                for (QPointF& corner : read->place)
                    corner.ry() += row;
                forDigits.barcode = std::move(*read);
            }
        }
    }
    if (votes.empty())
        return std::nullopt;
    const auto byRows = [](const auto& a, const auto& b) { return a.second.rows < b.second.rows; };
    // Among equal counts the first is taken, which does not matter: a tie fails the lead test
    // below.
    const auto winner = std::max_element(votes.begin(), votes.end(), byRows);
    int runnerUp = 0;
    for (const auto& [digits, count] : votes)
        if (digits != winner->first)
            runnerUp = std::max(runnerUp, count.rows);
    // Against a runner-up of 3 rows, 9 rows win and 8 do not. With no other digits the second test
    // always passes and the minimum alone decides.
    if (winner->second.rows < minAgreeingRows || winner->second.rows < minLead * runnerUp)
        return std::nullopt;
    return winner->second.barcode;
}

} // namespace quelmora::barcode
