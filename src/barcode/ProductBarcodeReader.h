#pragma once

#include "barcode/ProductBarcode.h"

#include <cstdint>
#include <span>

namespace quelmora::barcode {

// Reads the product barcodes in a picture file of any format the images layer decodes, in this process:
// looks for bars in a reduced copy of the picture, reads each place found in a straightened window (at full
// resolution around it when its bars are too fine in the reduced copy), and reads the reduced copy whole as
// well. Never throws: a picture it cannot decode gives no barcodes and a note. ZXing itself may end the
// process on a picture, so the program reads through BarcodeSearch, in a child process.
BarcodeReading readProductBarcodes(std::span<const std::uint8_t> file);

} // namespace quelmora::barcode
