#pragma once

#include <cstdint>

namespace quelmora::images {

// The largest image the tool makes for showing: 64 million pixels (256 MB as RGB32), far beyond any product
// photo. Headers that claim more are refused before anything is allocated.
constexpr std::int64_t maxShownPixels = std::int64_t{1} << 26;

// The most working memory libjpeg may take for one picture (a progressive JPEG keeps all its coefficients).
constexpr long maxJpegWorkingMemory = 512L << 20;

// What a picture costs to show follows its size, so a header must not claim far more pixels than its data
// can hold: such a picture is refused before anything is allocated.

// Run-length data paints at most 255 pixels for every two bytes (one encoded run). What it leaves to the
// background (by ends of line, deltas and an early end of the bitmap) may be up to 7/8 of the bitmap.
constexpr std::int64_t maxRunLengthPixelsPerByte = 8 * 255 / 2;

// Huffman coding spends at least one bit on every 8x8 block of each component: a whole greyscale JPEG holds
// at most 512 pixels per byte (colour with unusual sampling up to about 900), and the flattest pictures that
// writers make about 256. A file cut short still shows down to a quarter of even those; arithmetic-coded
// files, which can hold more, are refused past this too.
constexpr std::int64_t maxJpegPixelsPerByte = 1024;

} // namespace quelmora::images
