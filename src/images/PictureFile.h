#pragma once

#include "images/Picture.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::images {

// The picture-open dialog's filter: pairs of a description and its name patterns, all separated by "|".
constexpr std::string_view pictureFileFilter =
    "TODAS Bitmaps e JPEG|*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;|JPEG Image File (*.jpeg)|*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg";

// The text after the last dot of the file's own name; empty when it has none.
std::string fileExtension(const std::filesystem::path& file);

// The picture kind that a file name's extension selects, in any letter case. Throws ImageError
// "Unknown picture file extension (.%s)" for any other extension.
PictureKind pictureKindForFile(const std::filesystem::path& file);

// Loads a picture file as the kind its extension selects: a JPEG keeps the file's bytes and reads its header,
// a bitmap reads the BMP file, other kinds keep the bytes as read. Throws ImageError, among them
// "Cannot open file "%s". %s" with the file's full path and the system's text.
Picture loadPictureFile(const std::filesystem::path& file);

// Loads a picture file as `kind`, whatever its name says, the same way.
Picture loadPictureFile(const std::filesystem::path& file, PictureKind kind);

} // namespace quelmora::images
