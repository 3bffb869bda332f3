/*
 * Loads picture files along three paths that share readFileBytes. loadPictureFile goes by the
 * extension and keeps kinds other than JPEG and BMP as raw bytes. loadPictureForStoring and
 * loadShownImage go by the leading bytes instead, whatever the name says; the first converts other
 * formats to JPEG, the second gives an image fitted to a box. Failures to open, read or recognise
 * a file throw ImageError.
 */
#include "images/PictureFile.h"

#include "images/BmpCodec.h"
#include "images/ConvertibleDecoders.h"
#include "images/FileFormat.h"
#include "images/ImageError.h"
#include "images/JpegConversion.h"
#include "images/RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace quelmora::images {
namespace {

// Extensions are listed in lower case, since pictureKindForFile lowers the name's before
// comparing.
constexpr std::array<std::pair<std::string_view, PictureKind>, 9> kindsByExtension = {{
    {"jpg", PictureKind::Jpeg},
    {"jpeg", PictureKind::Jpeg},
    {"bmp", PictureKind::Bitmap},
    {"png", PictureKind::Png},
    {"ico", PictureKind::Icon},
    {"wmf", PictureKind::Metafile},
    {"emf", PictureKind::Metafile},
    {"tif", PictureKind::Tiff},
    {"tiff", PictureKind::Tiff},
}};

ImageError cannotOpen(const std::filesystem::path& file, const std::string& reason) {
    return ImageError("Cannot open file \"" + std::filesystem::absolute(file).string() + "\". " + reason);
}

} // namespace

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file) {
    const OpenedFile opened = openRegularFile(file);
    if (!opened.stream)
        throw cannotOpen(file, opened.error);
    std::vector<std::uint8_t> bytes;
    // The errno text is fetched before cannotOpen runs, as the path work in there could change
    // errno.
    if (!readRest(opened.stream.get(), opened.size, bytes))
        throw cannotOpen(file, std::strerror(errno));
    return bytes;
}

FileFormat formatOfFile(const std::vector<std::uint8_t>& bytes) {
    // A file shorter than the head length is passed whole, so the span never reaches past its end.
    return fileFormatOfHead(std::span(bytes.data(), std::min(bytes.size(), fileHeadLength)));
}

// Gives what follows the last dot, in its own case: "a.b.JPG" gives "JPG", and a name without a
// dot gives an empty string.
std::string fileExtension(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

PictureKind pictureKindForFile(const std::filesystem::path& file) {
    const std::string extension = fileExtension(file);
    std::string lowered = extension;
    // Lowers ASCII letters only, so the result doesn't depend on the locale. The error below still
    // shows the extension as the user typed it.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [known, kind] : kindsByExtension)
        if (lowered == known)
            return kind;
    throw ImageError("Unknown picture file extension (." + extension + ")");
}

Picture loadPictureFile(const std::filesystem::path& file) {
    return loadPictureFile(file, pictureKindForFile(file));
}

Picture loadPictureFile(const std::filesystem::path& file, PictureKind kind) {
    std::vector<std::uint8_t> bytes = readFileBytes(file);
    switch (kind) {
    case PictureKind::Jpeg:
        return jpegPicture(std::move(bytes));
    case PictureKind::Bitmap:
        return Picture(readBmp(bytes));
    default:
        // These bytes are not looked at, so a damaged PNG or TIFF loads without an error here.
        return Picture(kind, std::move(bytes));
    }
}

Picture jpegPicture(std::vector<std::uint8_t> bytes) {
    return Picture(JpegPicture(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))));
}

Picture loadPictureForStoring(const std::filesystem::path& file) {
    return pictureForStoring(std::make_shared<const std::vector<std::uint8_t>>(readFileBytes(file)));
}

Picture pictureForStoring(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    const FileFormat format = formatOfFile(*bytes);
    switch (format) {
    case FileFormat::Jpeg:
        // The JPEG shares the caller's buffer instead of copying it. The format was read
        // beforehand, because `bytes` is given away here.
        return Picture(JpegPicture(std::move(bytes)));
    case FileFormat::Bmp:
        return Picture(readBmp(*bytes));
    case FileFormat::Unknown:
        throw ImageError("Unknown picture format");
    default:
        return jpegPicture(convertedToJpeg(*bytes, format));
    }
}

// `fullSize` is the picture's own upright size, not that of the returned image. For a 4000 x 3000
// JPEG and an 800 x 600 box, scale 2 decodes 1000 x 750, the last line shrinks that to 800 x 600,
// and `fullSize` stays 4000 x 3000.
ShownImage loadShownImage(const std::filesystem::path& file, QSize box) {
    std::vector<std::uint8_t> bytes = readFileBytes(file);
    const FileFormat format = formatOfFile(bytes);
    QImage image;
    QSize fullSize;
    switch (format) {
    case FileFormat::Jpeg: {
        const Picture picture = jpegPicture(std::move(bytes));
        image = picture.imageCovering(box);
        fullSize = picture.size();
        break;
    }
    case FileFormat::Bmp:
        image = Picture(readBmp(bytes)).imageCovering(box);
        fullSize = image.size();
        break;
    case FileFormat::Unknown:
        throw ImageError("Unknown picture format");
    default:
        image = opaqueSrgb(decodeConvertible(bytes, format));
        fullSize = image.size();
    }
    // Small pictures are enlarged too: 100 x 50 in a box of 400 x 400 becomes 400 x 200.
    return {image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation), fullSize};
}

} // namespace quelmora::images
