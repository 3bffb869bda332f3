#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::import {

// Keeps a product's picture before the import replaces it, in `folder` (made when missing), as the picture
// file its text holds, named by the product's code ("123.jpg", "123.bmp"; "123-2.jpg" when that name is
// taken). Text that its file would not give back byte for byte (other line breaks, or no picture at all) is
// kept as it is, in "123.txt". Returns the file written; throws std::system_error when it cannot be written.
std::filesystem::path keepPicture(const std::filesystem::path& folder, int code, std::string_view text);

// The image text a kept file gives back: exactly the text that keepPicture was given.
std::string keptPictureText(const std::filesystem::path& file);

} // namespace quelmora::import
