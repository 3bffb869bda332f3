#pragma once

#include <cstdint>
#include <vector>

// EXIF segments made by hand, so that tests can give a JPEG any orientation tag, well formed or not.
namespace quelmora::testfiles {

enum class ByteOrder { Intel, Motorola };

// The contents of an APP1 segment ("Exif", two zeros, a TIFF header and one directory) whose only entry is
// the orientation tag with `value`, stored as `type` (3 is SHORT, as the standard has it).
std::vector<std::uint8_t> exifWithOrientation(std::uint16_t value, ByteOrder order = ByteOrder::Intel,
                                              std::uint16_t type = 3);

// `jpeg` with an APP1 segment of `contents` after its first segment (the JFIF header libjpeg writes).
std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& contents);

} // namespace quelmora::testfiles
