#pragma once

#include "images/Picture.h"

#include <QSize>
#include <string>
#include <string_view>

namespace quelmora::images {

// The image text of a picture: its file form in Base64 lines.
std::string Base64FromGraphic(const Picture& picture);

// Turns image text back into a picture for a display of `display` pixels: JPEG first, decoded whole here (at
// the smallest DCT scale that covers the display) so that damaged data fails now; whatever makes that attempt
// fail is dropped and the bytes are read as BMP instead. No text gives the empty bitmap. Throws the BMP
// attempt's ImageError.
Picture pictureFromBase64(std::string_view text, QSize display);

} // namespace quelmora::images
