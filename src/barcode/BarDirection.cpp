#include "barcode/BarDirection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quelmora::barcode {
namespace {

// The middle of the bars that is looked at, as shares of the candidate's length and height.
constexpr double lengthShare = 0.6;
constexpr double heightShare = 0.5;
// At most this many pixels are projected for each direction tried.
constexpr std::size_t maxSamples = 20000;
// Directions tried: within this many degrees of the candidate's, this far apart. Half a degree askew leaves a
// row of the window within a small part of a module of one bar over its length.
constexpr double turnReach = 12;
constexpr double turnStep = 0.5;
// The projection's bins are this share of a module wide, and at most this many pixels.
constexpr double binsPerModule = 4;
constexpr double maxBinWidth = 2;
constexpr double modulesAcross = 95;

struct Sample {
    double x, y; // from the candidate's centre
    double brightness;
};

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// How sharp the bars show when the samples are projected across `direction`: the spread of the bins' mean
// brightness, each bin weighed by its samples. Bars seen along their own direction stay apart; seen askew,
// they blur into grey.
double sharpness(const std::vector<Sample>& samples, double direction, double binWidth, double reach) {
    const double cosine = std::cos(direction);
    const double sine = std::sin(direction);
    const double lastBin = std::ceil(2 * reach / binWidth);
    const auto bins = static_cast<std::size_t>(lastBin) + 1;
    std::vector<double> sums(bins);
    std::vector<int> counts(bins);
    double total = 0;
    for (const Sample& sample : samples) {
        const double across = sample.x * cosine + sample.y * sine;
        const auto bin = static_cast<std::size_t>(std::clamp((across + reach) / binWidth, 0.0, lastBin));
        sums[bin] += sample.brightness;
        ++counts[bin];
        total += sample.brightness;
    }
    const double mean = total / static_cast<double>(samples.size());
    double spread = 0;
    for (std::size_t bin = 0; bin < bins; ++bin)
        if (counts[bin] > 0) {
            const double difference = sums[bin] / counts[bin] - mean;
            spread += counts[bin] * difference * difference;
        }
    return spread;
}

double sharpestAround(const std::vector<Sample>& samples, double direction, double reach, double step,
                      double binWidth, double extent) {
    double best = direction;
    double bestSharpness = -1;
    for (double turn = -reach; turn <= reach + step / 2; turn += step) {
        const double tried = direction + radians(turn);
        const double value = sharpness(samples, tried, binWidth, extent);
        if (value > bestSharpness) {
            bestSharpness = value;
            best = tried;
        }
    }
    return best;
}

} // namespace

BarCandidate refinedOn(const BarCandidate& candidate, const QImage& grey, QPointF origin, double scale) {
    const QPointF centre = candidate.centre * scale - origin;
    const QPointF across(std::cos(candidate.across), std::sin(candidate.across));
    const QPointF along(-across.y(), across.x());
    const double halfLength = candidate.length * scale * lengthShare / 2;
    const double halfHeight = candidate.height * scale * heightShare / 2;
    const double reach = std::hypot(halfLength, halfHeight);
    const int left = std::max(0, static_cast<int>(centre.x() - reach));
    const int right = std::min(grey.width() - 1, static_cast<int>(centre.x() + reach));
    const int top = std::max(0, static_cast<int>(centre.y() - reach));
    const int bottom = std::min(grey.height() - 1, static_cast<int>(centre.y() + reach));
    // Rows are skipped to keep to maxSamples: along the bars, one row is much like the next.
    const double area = 4 * halfLength * halfHeight;
    const int rowStep = std::max(1, static_cast<int>(std::ceil(area / maxSamples)));
    std::vector<Sample> samples;
    for (int y = top; y <= bottom; y += rowStep) {
        const std::uint8_t* line = grey.constScanLine(y);
        for (int x = left; x <= right; ++x) {
            const QPointF offset = QPointF(x + 0.5, y + 0.5) - centre;
            if (std::abs(QPointF::dotProduct(offset, across)) <= halfLength &&
                std::abs(QPointF::dotProduct(offset, along)) <= halfHeight)
                samples.push_back({offset.x(), offset.y(), static_cast<double>(line[x])});
        }
    }
    BarCandidate refined = candidate;
    if (samples.empty())
        return refined;
    const double module = candidate.length * scale / modulesAcross;
    const double binWidth = std::min(maxBinWidth, module / binsPerModule);
    refined.across = sharpestAround(samples, candidate.across, turnReach, turnStep, binWidth, reach);
    return refined;
}

} // namespace quelmora::barcode
