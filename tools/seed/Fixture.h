#pragma once

#include <QColor>
#include <string_view>

namespace quelmora::seed {

class SeedConnection;

// The small catalogue `beleza` that the tests run against. Every picture is one solid colour, so that a
// test can tell from a control's pixels which picture it shows.
namespace fixture {

inline constexpr int micellarWater =
    108; // "ÁGUA MICELAR 100% PURA", reference "AGU_100"; no picture; first listed
inline constexpr int lipstickBmp = 104;     // one BMP picture (yellow)
inline constexpr int cologneNullFoto = 106; // one picture row whose foto is NULL
inline constexpr int conditionerNoPicture = 103;
inline constexpr int deodorantNoReference = 109;
inline constexpr int nailPolishEmptyFoto = 105; // one picture row whose foto is empty
inline constexpr int mascaraNotAPicture = 107;  // one picture row whose text is neither JPEG nor BMP
inline constexpr int soapJpeg = 101;            // one JPEG picture (green)
inline constexpr int shampooTwoPictures = 102;  // a JPEG (red) then a BMP (blue)
inline constexpr int firstExcluded = 110; // 110..116: flag combinations that keep a product out of the list
inline constexpr int lastExcluded = 116;
inline constexpr int listedCount = 9; // products 101..109

inline const QColor soapColour{0, 160, 0};
inline const QColor shampooFirstColour{200, 0, 0};
inline const QColor shampooSecondColour{0, 0, 200};
inline const QColor lipstickColour{230, 200, 0};

} // namespace fixture

// Drops and recreates `beleza` with the fixture rows.
void loadFixture(SeedConnection& db);

// Adds `count` listed products without pictures, codes from `firstCode`, descriptions "<prefix> 0001"...
void addBulkProducts(SeedConnection& db, int firstCode, int count, std::string_view descriptionPrefix);

} // namespace quelmora::seed
