// quelmora-barcode-reader: reads a picture file's bytes from its standard input, writes the product barcodes
// it finds to its standard output in the form ReaderAnswer.h describes, and exits 0. The program reads
// barcodes through it (BarcodeSearch), so that a reading that ends its process takes nothing else down.
#include "barcode/ProductBarcodeReader.h"
#include "barcode/ReaderAnswer.h"
#include "barcode/ReaderLimits.h"
#include "barcode/ReadingNotes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

namespace {

using namespace quelmora::barcode;

// The whole of the standard input, or nullopt as soon as it holds more than maxReaderFileBytes. The buffer
// grows by doubling up to the bound, never past it.
std::optional<std::vector<std::uint8_t>> standardInputWithinBound() {
    std::vector<std::uint8_t> file;
    std::uint8_t chunk[1 << 16];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, stdin)) {
        if (file.size() + read > maxReaderFileBytes)
            return std::nullopt;
        if (file.size() + read > file.capacity())
            file.reserve(std::min(std::max(2 * file.capacity(), file.size() + read), maxReaderFileBytes));
        file.insert(file.end(), chunk, chunk + read);
    }
    return file;
}

BarcodeReading readingOfStandardInput() {
    try {
        const std::optional<std::vector<std::uint8_t>> file = standardInputWithinBound();
        if (!file)
            return {{}, notes::pictureTooLarge(maxReaderFileBytes)};
        return readProductBarcodes(*file);
    } catch (const std::bad_alloc&) {
        return {{}, notes::outOfMemory()};
    }
}

} // namespace

int main() {
    const BarcodeReading reading = readingOfStandardInput();
    if (std::ferror(stdin))
        return 1;
    const std::string answer = readerAnswer(reading);
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
