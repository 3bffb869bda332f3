#pragma once

#include <optional>

namespace quelmora::images {

// "Reduzir fotos maiores que N pixels ao anexar", kept between runs in the user's settings: off by default.
struct PhotoReduction {
    bool enabled = false;
    int longestSide = 1600; // pixels, the longest side a photo keeps

    // The longest side pictures are reduced to as they are attached; nothing when off.
    std::optional<int> limit() const { return enabled ? std::optional<int>(longestSide) : std::nullopt; }
};

// The smallest and largest longest side the setting takes.
inline constexpr int smallestReductionSide = 100;
inline constexpr int largestReductionSide = 20000;

// The setting as the user left it, within those bounds.
PhotoReduction readPhotoReduction();
void writePhotoReduction(const PhotoReduction& reduction);

// Whether an attach asks before it converts a picture to JPEG, kept between runs: on until the user ticks
// "Não perguntar de novo".
bool readAsksBeforeConversion();
void writeAsksBeforeConversion(bool asks);

} // namespace quelmora::images
