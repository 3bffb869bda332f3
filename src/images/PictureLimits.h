#pragma once

#include <cstdint>

namespace quelmora::images {

// The largest image the tool makes for showing: 64 million pixels (256 MB as RGB32), far beyond any product
// photo. Headers that claim more are refused before anything is allocated.
constexpr std::int64_t maxShownPixels = std::int64_t{1} << 26;

// The most working memory libjpeg may take for one picture (a progressive JPEG keeps all its coefficients).
constexpr long maxJpegWorkingMemory = 512L << 20;

} // namespace quelmora::images
