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

} // namespace quelmora::barcode
