#include "barcode/QuietZones.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

using namespace quelmora::barcode;

namespace {

constexpr int modulePixels = 3;
constexpr int quietModules = 12;
constexpr int ean13Modules = 95;

// A straightened window on an EAN-13 on a white label: 3 pixels a module, 12 modules of quiet zone on each
// side, and the label's surroundings (grey) from `labelEdge` modules before the bars onwards on the left.
QImage ean13Window(int labelEdge = quietModules) {
    const ZXing::BitMatrix bars = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                                      .setMargin(0)
                                      .encode(std::string("7891000315507"), 0, 0);
    QImage window((2 * quietModules + bars.width()) * modulePixels, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < window.height(); ++y) {
        std::uint8_t* row = window.scanLine(y);
        for (int x = 0; x < window.width(); ++x) {
            const int module = x / modulePixels - quietModules;
            const bool isBar = module >= 0 && module < bars.width() && bars.get(module, 0);
            const bool isBeyondLabel = module < -labelEdge;
            row[x] = isBar ? 30 : isBeyondLabel ? 120 : 230;
        }
    }
    return window;
}

double columnOf(int module) {
    return (quietModules + module) * modulePixels;
}

TEST(QuietZones, AWholeBarcodeHasClearSpaceOnBothSides) {
    EXPECT_TRUE(
        hasQuietZones(ean13Window(), columnOf(0), columnOf(ean13Modules) - 1, ProductSymbology::Ean13));
}

TEST(QuietZones, TheEdgeOfTheLabelBesideTheBarsIsClearSpace) {
    EXPECT_TRUE(
        hasQuietZones(ean13Window(8), columnOf(0), columnOf(ean13Modules) - 1, ProductSymbology::Ean13));
}

TEST(QuietZones, AShorterSymbologyReadInsideTheBarsHasBarsBesideIt) {
    // A UPC-E (51 modules) or an EAN-8 (67) found in the middle of the EAN-13's bars.
    EXPECT_FALSE(hasQuietZones(ean13Window(), columnOf(20), columnOf(20 + 51) - 1, ProductSymbology::UpcE));
    EXPECT_FALSE(hasQuietZones(ean13Window(), columnOf(14), columnOf(14 + 67) - 1, ProductSymbology::Ean8));
    EXPECT_FALSE(hasQuietZones(ean13Window(), columnOf(0), columnOf(51) - 1, ProductSymbology::UpcE));
}

} // namespace
