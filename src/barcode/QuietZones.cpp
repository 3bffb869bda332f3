#include "barcode/QuietZones.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelmora::barcode {
namespace {

// The narrowest quiet zone the symbologies ask for is 7 modules. The ends of a read may fall on either side
// of a guard pattern (3 modules), so the space looked at starts that far out and is a little narrower.
constexpr double guardModules = 3;
constexpr double zoneModules = 4;
// Brightness crosses from dark to light (or back) when it passes the middle of the bars' contrast by this
// share of it.
constexpr double crossingMargin = 0.15;

int modulesOf(ProductSymbology symbology) {
    switch (symbology) {
    case ProductSymbology::Ean13:
    case ProductSymbology::UpcA:
        return 95;
    case ProductSymbology::Ean8:
        return 67;
    case ProductSymbology::UpcE:
        return 51;
    }
    return 95;
}

// The mean brightness of each column over the middle half of the rows, where the bars are surest.
std::vector<double> columnProfile(const QImage& window) {
    std::vector<double> profile(static_cast<std::size_t>(window.width()));
    const int top = window.height() / 4;
    const int bottom = std::max(top + 1, window.height() * 3 / 4);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = window.constScanLine(y);
        for (int x = 0; x < window.width(); ++x)
            profile[static_cast<std::size_t>(x)] += row[x];
    }
    for (double& value : profile)
        value /= bottom - top;
    return profile;
}

// How often the brightness between columns `first` and `end` crosses from dark to light or back.
int crossingsBetween(const std::vector<double>& profile, int first, int end, double darkBelow,
                     double lightAbove) {
    first = std::clamp(first, 0, static_cast<int>(profile.size()));
    end = std::clamp(end, first, static_cast<int>(profile.size()));
    int crossings = 0;
    int side = 0; // -1 dark, 1 light, 0 not yet known
    for (int x = first; x < end; ++x) {
        const double value = profile[static_cast<std::size_t>(x)];
        const int now = value < darkBelow ? -1 : value > lightAbove ? 1 : side;
        if (side != 0 && now != side)
            ++crossings;
        side = now;
    }
    return crossings;
}

} // namespace

bool hasQuietZones(const QImage& window, double first, double last, ProductSymbology symbology) {
    const std::vector<double> profile = columnProfile(window);
    const auto barsBegin = profile.begin() + std::clamp(static_cast<std::ptrdiff_t>(first), std::ptrdiff_t{0},
                                                        static_cast<std::ptrdiff_t>(profile.size()));
    const auto barsEnd =
        profile.begin() + std::clamp(static_cast<std::ptrdiff_t>(last) + 1, barsBegin - profile.begin(),
                                     static_cast<std::ptrdiff_t>(profile.size()));
    if (barsBegin == barsEnd)
        return false;
    const auto [dark, light] = std::minmax_element(barsBegin, barsEnd);
    const double middle = (*dark + *light) / 2;
    const double margin = crossingMargin * (*light - *dark);
    const double module = (last + 1 - first) / modulesOf(symbology);
    const int gap = static_cast<int>(std::ceil(guardModules * module));
    const int zone = static_cast<int>(std::ceil(zoneModules * module));
    const auto crossings = [&](int from) {
        return crossingsBetween(profile, from, from + zone, middle - margin, middle + margin);
    };
    // Clear space crosses once at most: where a label's edge meets what is around it. Bars cross twice each.
    const int left = crossings(static_cast<int>(first) - gap - zone);
    const int right = crossings(static_cast<int>(last) + 1 + gap);
    return left <= 1 && right <= 1;
}

} // namespace quelmora::barcode
