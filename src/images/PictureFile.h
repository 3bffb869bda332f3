#pragma once

#include "images/FileFormat.h"
#include "images/Picture.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The bytes of a regular file (see openRegularFile). Throws ImageError "Cannot open file "%s". %s" with the
// file's full path and the system's text.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file);

// Loads a picture file as the kind its extension selects: a JPEG keeps the file's bytes and reads its header,
// a bitmap reads the BMP file, other kinds keep the bytes as read. Throws ImageError, among them
// "Cannot open file "%s". %s" with the file's full path and the system's text.
Picture loadPictureFile(const std::filesystem::path& file);

// Loads a picture file as `kind`, whatever its name says, the same way.
Picture loadPictureFile(const std::filesystem::path& file, PictureKind kind);

// Loads a picture file as it will be stored, by what its first bytes say it is, whatever its name: a JPEG
// keeps the file's bytes, a BMP is read as a bitmap, and PNG, WebP, GIF, TIFF and HEIF files become the JPEG
// that convertedToJpeg makes of them. Throws ImageError: "Cannot open file ..." as above, "Unknown picture
// format" for any other file, and the readers' own errors.
Picture loadPictureForStoring(const std::filesystem::path& file);

// A JPEG file's bytes as a picture, kept as they are.
Picture jpegPicture(std::vector<std::uint8_t> bytes);

// The picture a file's bytes are stored as, as loadPictureForStoring makes it of the file; a JPEG shares
// `bytes`. Throws ImageError as loadPictureForStoring does, but for the file's opening.
Picture pictureForStoring(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// What a file's first bytes say it is.
FileFormat formatOfFile(const std::vector<std::uint8_t>& bytes);

// A picture file as the window would show it once stored, scaled to fit a box, and the size it shows at.
struct ShownImage {
    QImage image;
    QSize fullSize; // upright
};

// The picture a file holds as the window would show it once stored, scaled to fit `box` with its proportions
// kept: upright, a JPEG decoded at the smallest scale that covers the box, another format without the JPEG
// it would be stored as. Throws ImageError as loadPictureForStoring does.
ShownImage loadShownImage(const std::filesystem::path& file, QSize box);

} // namespace quelmora::images
