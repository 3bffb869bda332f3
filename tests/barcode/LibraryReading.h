#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmora::testfiles {

// What ZXing-C++ reads on its own in a JPEG file, the yardstick of the reader: the picture decoded as it
// comes, in grey, read by ReadBarcodes with the library's default hints on the product symbologies. A
// picture of more than two megapixels is reduced to within them first. ReadBarcodes ends its process on many
// pictures where it finds a barcode (Debian's build fails an assertion as it compares two results), so it
// reads in a child process, and where it fails, ReadBarcode, which returns one result, reads instead. The
// digits of each product barcode with a valid check digit, as the reader gives them.
std::vector<std::string> libraryAloneDigits(std::span<const std::uint8_t> file);

} // namespace quelmora::testfiles
