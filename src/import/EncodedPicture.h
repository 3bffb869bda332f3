#pragma once

#include "import/Scan.h"

#include <cstdint>
#include <string>

namespace quelmora::import {

// A picture file made ready for storing: its image text as the details page's "Buscar Imagem" makes it from
// the same file (a JPEG's own bytes, a BMP as the tool writes it), or why it cannot be stored.
struct EncodedPicture {
    std::string text;
    std::string digest; // SHA-256 of the text, lower-case hex
    std::string error;  // empty when the text is ready
};

// Reads and encodes the file now: it may have changed, gone or grown since it was scanned. A file that is no
// longer a JPEG or BMP, or whose text would not fit `packetLimit`, is refused before it is encoded.
EncodedPicture encodePictureFile(const ScanEntry& file, std::uint64_t packetLimit);

// The SHA-256 of `text`, lower-case hex, as the server's sha2(text,256) gives it.
std::string digestOf(std::string_view text);

// What encoding `file` holds at most: for a JPEG the text made of it and a piece of the file being read (a
// bitmap, which is read whole, holds more for a moment; it is rare among photos). A picture to be converted
// holds its decoded pixels, which its file's size does not tell: all there is.
std::uint64_t encodingMemory(const ScanEntry& file);

// The refusal of a picture whose text would not fit the server's packet limit, with the sizes.
std::string tooLargeText(std::uint64_t fileSize, std::uint64_t packetLimit);

} // namespace quelmora::import
