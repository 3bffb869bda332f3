#pragma once

#include "images/Picture.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmora::images {

// The quality of the JPEG files that reduced pictures are stored as.
inline constexpr int reducedJpegQuality = 85;

// A picture made smaller to be stored: its JPEG file and the size it shows at.
struct ReducedPicture {
    std::vector<std::uint8_t> jpeg;
    QSize size;
};

// `picture` upright, scaled down so that its longest side is `longestSide` pixels (never enlarged), as a JPEG
// of reducedJpegQuality without metadata.
ReducedPicture reducedToLongestSide(const Picture& picture, int longestSide);

// The largest reduction of `picture` whose JPEG file has at most `maxBytes` bytes: its longest side steps
// down from the picture's own, each step at least a tenth smaller and guided by how far the last try was from
// fitting. Nothing when even a picture of a few dozen pixels does not fit.
std::optional<ReducedPicture> largestReductionWithin(const Picture& picture, std::size_t maxBytes);

} // namespace quelmora::images
