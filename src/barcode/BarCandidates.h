#pragma once

#include <QImage>
#include <QPointF>
#include <vector>

namespace quelmora::barcode {

// A part of a picture that looks like the bars of a barcode: a patch of strong edges that all run one way.
struct BarCandidate {
    QPointF centre;      // in the searched picture's pixels
    double across = 0;   // the direction across the bars, in radians (clockwise from the x axis, y down)
    double length = 0;   // the patch's extent across the bars, in pixels
    double height = 0;   // its extent along the bars
    double evidence = 0; // how much edge it holds: more is more likely a barcode
};

inline constexpr std::size_t maxBarCandidates = 8;

// The parts of an 8-bit grey picture that may hold barcodes, the likeliest first, at most maxBarCandidates.
std::vector<BarCandidate> findBarCandidates(const QImage& grey);

// The candidate with its direction measured again over the middle of its bars, on `grey`: the same scene
// `scale` times finer, whose first pixel is at `origin` (in its own pixels). The cells a candidate is found
// by include the label's edges around the bars, and bars too fine for the reduced picture show there as
// moiré, which faces another way; the middle of the bars at a finer scale faces the way they do.
BarCandidate refinedOn(const BarCandidate& candidate, const QImage& grey, QPointF origin, double scale);

} // namespace quelmora::barcode
