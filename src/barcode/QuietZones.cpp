#include "barcode/QuietZones.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelmora::barcode {
namespace {

// The widest space inside these symbologies is 4 modules; more light than this ends the bars.
constexpr double maxSpaceModules = 5;
// A read's end may fall short of the bars' end by a guard pattern (3 modules) and a little.
constexpr double maxShortfallModules = 4;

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

// How far the bars go on from column `end` in `step`'s direction: to the last dark column before a light
// stretch wider than any space inside a barcode.
int barsBeyond(const std::vector<double>& profile, int end, int step, double darkBelow, int widestSpace) {
    int last = end;
    for (int x = end + step;
         x >= 0 && x < static_cast<int>(profile.size()) && std::abs(x - last) <= widestSpace; x += step)
        if (profile[static_cast<std::size_t>(x)] < darkBelow)
            last = x;
    return std::abs(last - end);
}

} // namespace

bool hasQuietZones(const QImage& window, double first, double last, ProductSymbology symbology) {
    const std::vector<double> profile = columnProfile(window);
    const int start = std::clamp(static_cast<int>(first), 0, static_cast<int>(profile.size()) - 1);
    const int end = std::clamp(static_cast<int>(last), start, static_cast<int>(profile.size()) - 1);
    const auto [dark, light] = std::minmax_element(profile.begin() + start, profile.begin() + end + 1);
    const double middle = (*dark + *light) / 2;
    const double module = (last + 1 - first) / modulesOf(symbology);
    const auto widestSpace = static_cast<int>(std::ceil(maxSpaceModules * module));
    const double allowed = maxShortfallModules * module;
    return barsBeyond(profile, start, -1, middle, widestSpace) <= allowed &&
           barsBeyond(profile, end, 1, middle, widestSpace) <= allowed;
}

} // namespace quelmora::barcode
