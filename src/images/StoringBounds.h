#pragma once

#include "images/Picture.h"
#include "images/PictureReduction.h"

#include <cstdint>
#include <optional>

namespace quelmora::images {

// The picture as the user's setting "reduzir fotos maiores que N pixels" bounds it: a photo whose longest
// side is longer than `longestSide` is reduced to it; nothing when it is within, or the setting is off.
std::optional<ReducedPicture> reductionBySetting(const Picture& picture,
                                                 const std::optional<int>& longestSide);

// How a picture's image text compares with the server's max_allowed_packet, which takes no larger value.
struct PacketFit {
    std::uint64_t fileBytes = 0;
    std::uint64_t textBytes = 0;
    std::uint64_t packetLimit = 0;
    // When the text does not fit: the largest reduction whose text does; nothing when none does.
    std::optional<ReducedPicture> reduction;

    bool fits() const { return textBytes <= packetLimit; }
};

PacketFit packetFitOf(const Picture& picture, std::uint64_t packetLimit);

} // namespace quelmora::images
