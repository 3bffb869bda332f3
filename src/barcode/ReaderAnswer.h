#pragma once

#include "barcode/ProductBarcode.h"

#include <optional>
#include <string>
#include <string_view>

// What the reader program writes to its standard output: one line for each barcode, then one for the note
// when there is one, in UTF-8, each ended by a line feed. Numbers use a dot for decimals, whatever the
// locale.
//
//   barcode EAN-13 7891234567895 x1 y1 x2 y2 x3 y3 x4 y4
//   note leitura do código de barras falhou: imagem ilegível (JPEG error #53)
//
// The eight numbers are the corners of the barcode's place, in order.
//
// Started with the argument manyPicturesArgument, the program reads one picture after another: each is a
// line "picture <bytes>" followed by that many bytes of the file, and each answer above is followed by the
// line "end". The end of its input ends it.
namespace quelmora::barcode {

inline constexpr const char* manyPicturesArgument = "--pictures";
inline constexpr std::string_view answerEnd = "end\n";

// "picture <bytes>\n".
std::string pictureRequestLine(std::size_t bytes);
// The bytes a request line announces; nullopt for any other line (given without its line feed).
std::optional<std::size_t> parsedPictureRequestLine(std::string_view line);

std::string readerAnswer(const BarcodeReading& reading);

// The reading that an answer tells; nullopt when any line is not one of the forms above or names digits that
// are not a valid barcode of its symbology.
std::optional<BarcodeReading> parsedReaderAnswer(std::string_view answer);

} // namespace quelmora::barcode
