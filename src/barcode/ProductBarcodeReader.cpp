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

// The barcodes found so far, each product number once.
class FoundBarcodes {
public:
    void add(ProductBarcode barcode) {
        if (const std::optional<Gtin14> number = gtinOf(barcode); number && m_numbers.insert(*number).second)
            m_barcodes.push_back(std::move(barcode));
    }
    bool isEmpty() const { return m_barcodes.empty(); }
    std::vector<ProductBarcode> take() { return std::move(m_barcodes); }

private:
    std::vector<ProductBarcode> m_barcodes;
    std::set<Gtin14> m_numbers;
};

class Search {
public:
    explicit Search(const GreyPicture& picture)
        : m_picture(picture) {}

    // Reads a straightened window on each candidate. The full resolution that the windows need is decoded
    // once, for all of them.
    void readCandidates(const std::vector<BarCandidate>& candidates);
    // Reads the whole reduced picture, and confirms what it finds in a window on it.
    void readWhole();
    bool hasFound() const { return !m_found.isEmpty(); }
    std::vector<ProductBarcode> found() { return m_found.take(); }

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
    const std::optional<ProductBarcode> barcode = readProductBarcode(m_picture.reduced());
    if (!barcode)
        return;
    // ZXing places a barcode read along rows on the rows it crossed: from their middle at one end to the
    // other end.
    const std::array<QPointF, 4>& read = barcode->place;
    const QPointF start = (read[0] + read[3]) / 2;
    const QPointF end = (read[1] + read[2]) / 2;
    const QPointF direction = end - start;
    BarCandidate candidate;
    candidate.centre = (start + end) / 2;
    candidate.across = std::atan2(direction.y(), direction.x());
    candidate.length = std::hypot(direction.x(), direction.y());
    candidate.height = barsHeightShare * candidate.length;
    readCandidates({candidate});
}

} // namespace

BarcodeReading readProductBarcodes(std::span<const std::uint8_t> file) {
    try {
        const GreyPicture picture(file);
        Search search(picture);
        search.readCandidates(findBarCandidates(picture.reduced()));
        // The whole reduced picture is read when no candidate gave a barcode: bars that were not told apart
        // from what is around them may still be read there.
        if (!search.hasFound())
            search.readWhole();
        return {search.found(), {}};
    } catch (const images::ImageError& error) {
        return {{}, notes::pictureUnreadable(error.what())};
    } catch (const std::bad_alloc&) {
        return {{}, notes::outOfMemory()};
    }
}

} // namespace quelmora::barcode
