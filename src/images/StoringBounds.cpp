/*
 * Decides whether a picture must shrink before it is stored, by a limit on its longest side or by
 * the server's packet limit, and returns the smaller JPEG beside the picture's own figures.
 */
#include "images/StoringBounds.h"

#include "images/Base64.h"

#include <algorithm>

namespace quelmora::images {

std::optional<ReducedPicture> reductionBySetting(const Picture& picture,
                                                 const std::optional<int>& longestSide) {
    const QSize size = picture.size();
    if (!longestSide || std::max(size.width(), size.height()) <= *longestSide)
        return std::nullopt;
    return reducedToLongestSide(picture, *longestSide);
}

PacketFit packetFitOf(const Picture& picture, std::uint64_t packetLimit) {
    const std::uint64_t bytes = picture.fileSize();
    PacketFit fit{.fileBytes = bytes,
                  .textBytes = encodedLength(bytes),
                  .packetLimit = packetLimit,
                  .reduction = std::nullopt};
    // The search encodes a JPEG at each size it tries, so it runs only when the text is too long.
    if (!fit.fits())
        fit.reduction = largestReductionWithin(picture, largestEncodable(packetLimit));
    return fit;
}

} // namespace quelmora::images
