#include "barcode/ProductBarcodeReader.h"

#include "barcode/BarCandidates.h"
#include "barcode/BarDirection.h"
#include "barcode/BarWindow.h"
#include "barcode/GreyPicture.h"
#include "barcode/Gtin.h"
#include "barcode/QuietZones.h"
#include "barcode/ReadingNotes.h"
#include "barcode/ZxingReading.h"
#include "images/ImageError.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace quelmora::barcode {
namespace {

// A barcode's bars are about this high for their length; used where a read gives only their length.
constexpr double barsHeightShare = 0.6;

// The barcodes read so far, and what each says about the others: readings of one place (within half a
// barcode's length of each other) that give other numbers disagree, and none of them is kept, since a
// check digit lets one misread in ten through. Readings of other places are other barcodes.
class FoundBarcodes {
public:
    void add(ProductBarcode barcode) {
        if (gtinOf(barcode))
            m_readings.push_back(std::move(barcode));
    }
    bool isEmpty() const { return m_readings.empty(); }
    // Each number once, as it was first read, unless another reading of its place disagrees.
    std::vector<ProductBarcode> agreed() const;

private:
    std::vector<ProductBarcode> m_readings;
};

QPointF centreOf(const ProductBarcode& barcode) {
    return (barcode.place[0] + barcode.place[1] + barcode.place[2] + barcode.place[3]) / 4;
}

double lengthOf(const ProductBarcode& barcode) {
    const QPointF along = (barcode.place[1] + barcode.place[2] - barcode.place[0] - barcode.place[3]) / 2;
    return std::hypot(along.x(), along.y());
}

bool isSamePlace(const ProductBarcode& a, const ProductBarcode& b) {
    const QPointF apart = centreOf(a) - centreOf(b);
    return std::hypot(apart.x(), apart.y()) < std::max(lengthOf(a), lengthOf(b)) / 2;
}

std::vector<ProductBarcode> FoundBarcodes::agreed() const {
    std::vector<ProductBarcode> barcodes;
    std::set<Gtin14> numbers;
    for (const ProductBarcode& reading : m_readings) {
        const Gtin14 number = *gtinOf(reading);
        const bool disagreed =
            std::any_of(m_readings.begin(), m_readings.end(), [&](const ProductBarcode& other) {
                return isSamePlace(reading, other) && *gtinOf(other) != number;
            });
        if (!disagreed && numbers.insert(number).second)
            barcodes.push_back(reading);
    }
    return barcodes;
}

// A barcode read along rows, as ZXing places it on the rows it crossed, given the height of its bars: from
// the middle of those rows at one end to the other end, as high as bars are for their length.
ProductBarcode withBarsHeight(ProductBarcode barcode) {
    const std::array<QPointF, 4>& read = barcode.place;
    const QPointF start = (read[0] + read[3]) / 2;
    const QPointF end = (read[1] + read[2]) / 2;
    const QPointF direction = end - start;
    const double length = std::hypot(direction.x(), direction.y());
    if (length <= 0)
        return barcode;
    const QPointF up = QPointF(direction.y(), -direction.x()) * (barsHeightShare / 2);
    barcode.place = {start + up, end + up, end - up, start - up};
    return barcode;
}

class Search {
public:
    explicit Search(const GreyPicture& picture)
        : m_picture(picture) {}

    // Reads a straightened window on each candidate. The full resolution that the windows need is decoded
    // once, for all of them.
    void readCandidates(const std::vector<BarCandidate>& candidates);
    // Reads the whole reduced picture in each of ZXing's ways.
    void readWhole();
    bool hasFound() const { return !m_found.isEmpty(); }
    std::vector<ProductBarcode> found() const { return m_found.agreed(); }

private:
    const GreyPicture& m_picture;
    FoundBarcodes m_found;
};

void Search::readCandidates(const std::vector<BarCandidate>& candidates) {
    QRect fullBounds;
    for (const BarCandidate& candidate : candidates)
        if (const BarWindow window(candidate, m_picture.reduction()); window.needsFullResolution())
            fullBounds |= window.fullResolutionBounds();
    fullBounds &= QRect(QPoint(0, 0), m_picture.fullSize());
    const QImage full = fullBounds.isEmpty() ? QImage() : m_picture.fullRegion(fullBounds);
    for (const BarCandidate& candidate : candidates) {
        const bool needsFull = BarWindow(candidate, m_picture.reduction()).needsFullResolution();
        const BarWindow window(needsFull
                                   ? refinedOn(candidate, full, fullBounds.topLeft(), m_picture.reduction())
                                   : refinedOn(candidate, m_picture.reduced(), QPointF(0, 0), 1),
                               m_picture.reduction());
        const QImage pixels = needsFull ? window.sampledFromFull(full, fullBounds.topLeft())
                                        : window.sampledFromReduced(m_picture.reduced());
        std::optional<ProductBarcode> barcode = readWindowRows(pixels);
        if (!barcode)
            continue;
        const auto [first, last] = std::minmax(
            {barcode->place[0].x(), barcode->place[1].x(), barcode->place[2].x(), barcode->place[3].x()});
        if (!hasQuietZones(pixels, first, last, barcode->symbology))
            continue;
        const std::array<QPointF, 4> bars = window.barsBetween(first, last);
        std::transform(bars.begin(), bars.end(), barcode->place.begin(),
                       [&](QPointF point) { return m_picture.shownPoint(point * m_picture.reduction()); });
        m_found.add(std::move(*barcode));
    }
}

void Search::readWhole() {
    for (ProductBarcode& barcode : readWholeEachWay(m_picture.reduced())) {
        barcode = withBarsHeight(std::move(barcode));
        for (QPointF& corner : barcode.place)
            corner = m_picture.shownPoint(corner * m_picture.reduction());
        m_found.add(std::move(barcode));
    }
}

} // namespace

BarcodeReading readProductBarcodes(std::span<const std::uint8_t> file) {
    try {
        const GreyPicture picture(file);
        Search search(picture);
        search.readCandidates(findBarCandidates(picture.reduced()));
        // A small picture is read whole as well, where bars too small for the search are read and a barcode
        // read both ways is checked; a photo's reduced copy is read whole when no candidate gave a barcode:
        // bars that were not told apart from what is around them may still be read there.
        const QSize size = picture.fullSize();
        if (std::max(size.width(), size.height()) <= smallPictureSide || !search.hasFound())
            search.readWhole();
        return {search.found(), {}};
    } catch (const images::ImageError& error) {
        return {{}, notes::pictureUnreadable(error.what())};
    } catch (const std::bad_alloc&) {
        return {{}, notes::outOfMemory()};
    }
}

} // namespace quelmora::barcode
