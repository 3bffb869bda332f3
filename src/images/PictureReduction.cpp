#include "images/PictureReduction.h"

#include "images/JpegConversion.h"
#include "images/JpegEncoder.h"

#include <algorithm>
#include <cmath>

namespace quelmora::images {
namespace {

// Smaller than this, a product picture shows nothing useful.
constexpr int smallestLongestSide = 32;
// Once a side fits, the search halves the gap to the smallest side that did not, until the gap is this
// share of it (1/20) or less.
constexpr int precision = 20;

int longestSideOf(QSize size) {
    return std::max(size.width(), size.height());
}

ReducedPicture reducedImage(const QImage& upright, int longestSide) {
    const QImage scaled =
        longestSide >= longestSideOf(upright.size())
            ? upright
            : upright.scaled(QSize(longestSide, longestSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {encodeJpeg(opaqueSrgb(scaled), reducedJpegQuality), scaled.size()};
}

} // namespace

ReducedPicture reducedToLongestSide(const Picture& picture, int longestSide) {
    return reducedImage(picture.imageCovering(picture.size()), longestSide);
}

std::optional<ReducedPicture> largestReductionWithin(const Picture& picture, std::size_t maxBytes) {
    const QImage upright = picture.imageCovering(picture.size());
    std::optional<ReducedPicture> largestFitting;
    int fittingSide = 0;
    int tooLargeSide = longestSideOf(upright.size()) + 1;
    int side = tooLargeSide - 1;
    while (side >= smallestLongestSide) {
        ReducedPicture tried = reducedImage(upright, side);
        const std::size_t triedBytes = tried.jpeg.size();
        if (triedBytes <= maxBytes) {
            largestFitting = std::move(tried);
            fittingSide = side;
        } else {
            tooLargeSide = side;
        }
        if (largestFitting && tooLargeSide - fittingSide <= std::max(tooLargeSide / precision, 1))
            break;
        if (largestFitting) {
            side = (fittingSide + tooLargeSide) / 2;
        } else {
            // A JPEG's size follows its pixel count: the side that fits is about the square root of the share
            // of the bytes that fits, and a little under it.
            const double share = std::sqrt(static_cast<double>(maxBytes) / static_cast<double>(triedBytes));
            side = std::min(static_cast<int>(side * 0.9), static_cast<int>(side * share * 0.95));
        }
    }
    return largestFitting;
}

} // namespace quelmora::images
