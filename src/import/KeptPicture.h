#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelmora::import {

// Keeps a product's picture before the import replaces it, in `folder` (made when missing), as the picture
// file its text holds, named by the product's code ("123.jpg", "123.bmp"; "123-2.jpg" when that name is
// taken). Text that its file would not give back byte for byte (other line breaks, or no picture at all) is
// kept as it is, in "123.txt". The folder and the file are the user's alone. Returns the file written; throws
// std::system_error when it cannot be written.
std::filesystem::path keepPicture(const std::filesystem::path& folder, int code, std::string_view text);

// Why a kept picture that a report names is not read; the text says so to the user.
class KeptPictureRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image text a kept file gives back: exactly the text that keepPicture was given. Only what keepPicture
// could have written is read: a file right inside `keptFolder` (no "..", not a symbolic link, not a device or
// a pipe), whose text fits `packetLimit`, a JPEG in ".jpg", a BMP in ".bmp" or text in ".txt". Anything else
// is refused unread with KeptPictureRefused; std::system_error when the file cannot be read.
std::string keptPictureText(const std::filesystem::path& keptFolder, const std::filesystem::path& file,
                            std::uint64_t packetLimit);

} // namespace quelmora::import
