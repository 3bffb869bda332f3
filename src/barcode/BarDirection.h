#pragma once

#include "barcode/BarCandidates.h"

#include <QImage>
#include <QPointF>

namespace quelmora::barcode {

// The candidate with its direction measured again over the middle of its bars, on `grey`: the same scene
// `scale` times finer than the picture the candidate was found in, whose first pixel is at `origin` (in its
// own pixels). The cells a candidate is found by take in the label's edges around the bars, and bars too
// fine for the reduced picture show there as moiré, which faces another way. Here the direction is the one
// along which the middle of the bars, projected across, shows the sharpest bars: no edge filter's own bias
// at fine bars enters it.
BarCandidate refinedOn(const BarCandidate& candidate, const QImage& grey, QPointF origin, double scale);

} // namespace quelmora::barcode
