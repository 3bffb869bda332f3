#pragma once

#include "images/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quelmora::images {

// Reads a Windows BMP file: core, info and V4/V5 headers; 1, 4, 8, 16, 24 and 32 bits per pixel; bit-field
// masks; RLE4 and RLE8; bottom-up and top-down rows. No bytes give the empty bitmap. Throws ImageError
// "Stream read error" when a part of the file is cut short and "Bitmap image is not valid" for everything
// else it can't take, a run-length bitmap that claims far more pixels than its data can paint included.
// Never reads outside `bytes`, whatever the headers claim.
Bitmap readBmp(std::span<const std::uint8_t> bytes);

// Writes the file form: the file header, the core or 40-byte information header, the colour masks of a
// bit-field image, the colour table and the rows bottom-up; a run-length compressed source as it was read.
std::vector<std::uint8_t> writeBmp(const Bitmap& bitmap);

} // namespace quelmora::images
