#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The notes a barcode search gives, in the user's words, when it could not look for barcodes: each says
// that the reading failed and why.
namespace quelmora::barcode::notes {

std::string timedOut();
std::string readerCrashed();
std::string readerNotStarted();
std::string readerExited(int code);
std::string readerAnswerUnclear();
// A picture that could not be decoded, with the images layer's own message.
std::string pictureUnreadable(std::string_view imageMessage);
std::string outOfMemory();
// A picture file larger than the reader takes (`maxBytes`).
std::string pictureTooLarge(std::size_t maxBytes);

} // namespace quelmora::barcode::notes
