#pragma once

#include "seed/BarcodePhotos.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Pictures of barcodes that readers find hard, each kind on its own, as a supplier's web picture, a phone's
// crop or a shop's camera gives them: EAN-13, EAN-8, UPC-A and UPC-E labels at varied angles and sizes.
namespace quelmora::seed {

enum class HardKind {
    Small, // whole pictures 150 to 500 pixels wide, bars of 1.1 to 2.5 pixels a module, a little blurred
    Blur,  // 12-megapixel photos blurred by a Gaussian of 1 to 3 pixels
    LowContrast, // grey bars on a grey label
    Glare,       // a bright blob over part of the bars
    Curved,      // labels round a can
    HeavyJpeg,   // saved at JPEG quality 30 to 50
};

inline constexpr std::array<HardKind, 6> hardKinds{HardKind::Small, HardKind::Blur,   HardKind::LowContrast,
                                                   HardKind::Glare, HardKind::Curved, HardKind::HeavyJpeg};

// "small", "blur", "low_contrast", "glare", "curved", "heavy_jpeg".
std::string_view hardKindName(HardKind kind);

// `count` recipes of one label each of that kind; the same seed gives the same recipes.
std::vector<PhotoRecipe> hardRecipes(HardKind kind, std::uint32_t seed, int count);

// The digits a reader gives for a label: EAN-13, EAN-8 and UPC-E as printed, UPC-A in its EAN-13 form.
std::string digitsRead(const Label& label);

} // namespace quelmora::seed
