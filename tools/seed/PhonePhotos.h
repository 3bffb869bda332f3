#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// Pictures as phones make them: JPEG files turned by their EXIF orientation tag (segments made by hand, so
// that a tag can be given any value, well formed or not), and HEIC files.
namespace quelmora::seed {

enum class ByteOrder { Intel, Motorola };

// The contents of an APP1 segment ("Exif", two zeros, a TIFF header and one directory) whose only entry is
// the orientation tag with `value`, stored as `type` (3 is SHORT, as the standard has it).
std::vector<std::uint8_t> exifWithOrientation(std::uint16_t value, ByteOrder order = ByteOrder::Intel,
                                              std::uint16_t type = 3);

// `jpeg` with an APP1 segment of `contents` after its first segment (the JFIF header libjpeg writes).
std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& contents);

// A HEIC file of `image` (with its alpha when it has one) encoded by libheif, with the orientation `exif`
// (1 to 8) recorded as HEIF's rotation and mirroring.
std::vector<std::uint8_t> heicFile(const QImage& image, int exif = 1);

// `upright` as a phone stores a photo taken with the phone held upright: a JPEG lying on its side, turned
// back by its orientation tag (6).
std::vector<std::uint8_t> phonePhoto(const QImage& upright);

} // namespace quelmora::seed
