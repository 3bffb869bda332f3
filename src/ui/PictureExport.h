#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

namespace quelmora::ui {

// The name a stored picture's file is saved under: the product's code, and the extension that the file's
// first bytes give: ".jpg", ".bmp", else ".bin".
QString storedPictureFileName(int codprod, std::span<const std::uint8_t> fileBytes);

// Writes `fileBytes` to `path` whole, or leaves the file that was there. Throws with the system's reason.
void writePictureFile(const QString& path, std::span<const std::uint8_t> fileBytes);

// Puts the picture of image text on the clipboard: the image, decoded as the details page decodes it (JPEG
// first, then BMP), and, for a JPEG, its own bytes as "image/jpeg". Throws ImageError when it is no picture.
void copyPictureToClipboard(std::string_view imageText);

} // namespace quelmora::ui
