// quelmora-barcode-reader: reads a picture file's bytes from its standard input, writes the product barcodes
// it finds to its standard output in the form ReaderAnswer.h describes, and exits 0; with the argument
// manyPicturesArgument, reads one picture after another as ReaderAnswer.h describes, until its input ends.
// The program reads barcodes through it (BarcodeSearch), so that a reading that ends its process takes
// nothing else down.
#include "barcode/ProductBarcodeReader.h"
#include "barcode/ReaderAnswer.h"
#include "barcode/ReaderLimits.h"
#include "barcode/ReadingNotes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

BarcodeReading readingOf(const std::vector<std::uint8_t>& file) {
    try {
        return readProductBarcodes(file);
    } catch (const std::bad_alloc&) {
        return {{}, notes::outOfMemory()};
    }
}

BarcodeReading readingOfStandardInput() {
    try {
        const std::optional<std::vector<std::uint8_t>> file = standardInputWithinBound();
        if (!file)
            return {{}, notes::pictureTooLarge(maxReaderFileBytes)};
        return readingOf(*file);
    } catch (const std::bad_alloc&) {
        return {{}, notes::outOfMemory()};
    }
}

bool written(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// The size the next request announces; nullopt at the end of the input and for anything but a request of
// at most maxReaderFileBytes.
std::optional<std::size_t> nextRequest() {
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return std::nullopt;
    const std::size_t length = std::strlen(line);
    if (length == 0 || line[length - 1] != '\n')
        return std::nullopt;
    const std::optional<std::size_t> bytes = parsedPictureRequestLine(std::string_view(line, length - 1));
    if (!bytes || *bytes > maxReaderFileBytes)
        return std::nullopt;
    return bytes;
}

// The largest picture buffer an idle reader keeps for the next picture: fresh memory is slow to touch, but a
// reader kept for the window's life should not hold a huge picture's worth.
constexpr std::size_t maxKeptBufferBytes = std::size_t{32} << 20;

// Answers one request after another; 0 when the input ends between them.
int servePictures() {
    std::vector<std::uint8_t> file;
    while (const std::optional<std::size_t> bytes = nextRequest()) {
        file.resize(*bytes);
        if (std::fread(file.data(), 1, file.size(), stdin) != file.size())
            return 1;
        if (!written(readerAnswer(readingOf(file)) + std::string(answerEnd)))
            return 1;
        if (file.capacity() > maxKeptBufferBytes)
            std::vector<std::uint8_t>().swap(file);
    }
    return std::feof(stdin) && !std::ferror(stdin) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], manyPicturesArgument) == 0)
        return servePictures();
    const BarcodeReading reading = readingOfStandardInput();
    if (std::ferror(stdin))
        return 1;
    return written(readerAnswer(reading)) ? 0 : 1;
}
