#include "barcode/BarCandidates.h"

#include "barcode/BarDirection.h"
#include "barcode/GreyPicture.h"
#include "seed/BarcodePhotos.h"

#include <QLineF>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace quelmora;
using namespace quelmora::barcode;

namespace {

// The angle between two directions of bars, in degrees, whichever way each points.
double degreesBetween(double a, double b) {
    const double turn = std::remainder(a - b, std::numbers::pi);
    return std::abs(turn) * 180 / std::numbers::pi;
}

struct Scene {
    seed::BarcodePhoto photo;
    double across; // the direction across the bars as drawn, radians
};

Scene sceneOf(QSize size, double widthShare, double angle) {
    seed::PhotoRecipe recipe;
    recipe.size = size;
    seed::Label label;
    label.digits = "7891000315507";
    label.widthShare = widthShare;
    label.angle = angle;
    recipe.labels = {label};
    return {seed::barcodePhoto(recipe), angle * std::numbers::pi / 180};
}

// The likeliest candidate over the bars' centre.
std::optional<BarCandidate> candidateAt(const std::vector<BarCandidate>& candidates, QPointF reducedCentre) {
    for (const BarCandidate& candidate : candidates)
        if (QLineF(candidate.centre, reducedCentre).length() < candidate.length / 4)
            return candidate;
    return std::nullopt;
}

TEST(BarCandidates, FindsTheBarsOfAPhotoAndTheWayTheyFace) {
    const Scene scene = sceneOf(QSize(1600, 1200), 0.3, 23);
    const GreyPicture picture(scene.photo.jpeg);
    const std::optional<BarCandidate> candidate =
        candidateAt(findBarCandidates(picture.reduced()), scene.photo.barCentres[0] / picture.reduction());
    ASSERT_TRUE(candidate.has_value());
    // The bars are 0.3 x 1600 pixels long; the candidate takes the label's edges in too, and faces about
    // their way until it is refined.
    EXPECT_GT(candidate->length, 480 * 0.9);
    EXPECT_LT(candidate->length, 480 * 1.5);
    EXPECT_LT(degreesBetween(candidate->across, scene.across), 10);
    const BarCandidate refined = refinedOn(*candidate, picture.reduced(), QPointF(0, 0), 1);
    EXPECT_LT(degreesBetween(refined.across, scene.across), 1);
}

TEST(BarCandidates, BarsTooFineForTheReducedPictureFaceTheirOwnWayAtFullResolution) {
    // 8% of 4000 pixels: 3.4 pixels a module, a little over one in the reduced picture, where they show
    // as moiré.
    const Scene scene = sceneOf(QSize(4000, 3000), 0.08, 33);
    const GreyPicture picture(scene.photo.jpeg);
    const std::optional<BarCandidate> candidate =
        candidateAt(findBarCandidates(picture.reduced()), scene.photo.barCentres[0] / picture.reduction());
    ASSERT_TRUE(candidate.has_value());
    const QRect around = QRectF(scene.photo.barCentres[0] - QPointF(400, 400), QSizeF(800, 800)).toRect();
    const BarCandidate refined =
        refinedOn(*candidate, picture.fullRegion(around), around.topLeft(), picture.reduction());
    EXPECT_LT(degreesBetween(refined.across, scene.across), 1);
}

} // namespace
