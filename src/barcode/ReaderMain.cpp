// quelmora-barcode-reader: reads a picture file's bytes from its standard input, writes the product barcodes
// it finds to its standard output in the form ReaderAnswer.h describes, and exits 0. The program reads
// barcodes through it (BarcodeSearch), so that a reading that ends its process takes nothing else down.
#include "barcode/ProductBarcodeReader.h"
#include "barcode/ReaderAnswer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    std::vector<std::uint8_t> file;
    std::uint8_t chunk[1 << 16];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, stdin))
        file.insert(file.end(), chunk, chunk + read);
    if (std::ferror(stdin))
        return 1;
    const std::string answer = quelmora::barcode::readerAnswer(quelmora::barcode::readProductBarcodes(file));
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
