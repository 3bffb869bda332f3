#pragma once

#include "barcode/BarCandidates.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <array>

namespace quelmora::barcode {

// A straightened view of a bar candidate: its rows run across the bars, so that a reader scanning rows
// crosses all of them whatever the barcode's angle, with room around for the quiet zones. It is sampled at a
// few pixels per bar width, from the reduced picture when that is fine enough and otherwise from the full
// resolution. Points are in the reduced picture's pixels unless said otherwise.
class BarWindow {
public:
    BarWindow(const BarCandidate& candidate, double reduction);

    // True when the reduced picture is too coarse for these bars.
    bool needsFullResolution() const { return m_needsFullResolution; }
    // The full-resolution pixels the window covers, whatever its direction: a window on the same candidate
    // with its direction refined samples within them too.
    QRect fullResolutionBounds() const;
    // The window's pixels sampled from the reduced picture.
    QImage sampledFromReduced(const QImage& reduced) const;
    // The window's pixels sampled from full-resolution pixels whose first pixel is at `origin`.
    QImage sampledFromFull(const QImage& full, QPoint origin) const;

    // The bars between the window's columns `first` and `last` (as a reader found them), the full height of
    // the candidate, as four corners in the reduced picture.
    std::array<QPointF, 4> barsBetween(double first, double last) const;

private:
    QPointF reducedPoint(double column, double row) const;
    QImage sampled(const QImage& source, QPointF sourceOrigin, double sourceScale) const;

    BarCandidate m_candidate;
    QPointF m_across; // one window column further, in the reduced picture
    QPointF m_along;  // one window row further
    int m_columns = 0;
    int m_rows = 0;
    double m_reduction = 1;
    bool m_needsFullResolution = false;
};

} // namespace quelmora::barcode
