#include "barcode/Gtin.h"
#include "barcode/ProductBarcodeReader.h"
#include "barcode/ReaderAnswer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

// Any bytes as a picture file handed to the reader program: reading them never fails, every barcode found
// has a valid number and a place of finite points, and the answer the program would write of the reading
// reads back to the same barcodes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmora::barcode;
    const BarcodeReading reading = readProductBarcodes(std::span(data, size));
    for (const ProductBarcode& barcode : reading.barcodes) {
        if (!gtinOf(barcode))
            __builtin_trap();
        for (const QPointF& corner : barcode.place)
            if (!std::isfinite(corner.x()) || !std::isfinite(corner.y()))
                __builtin_trap();
    }
    const std::optional<BarcodeReading> answered = parsedReaderAnswer(readerAnswer(reading));
    if (!answered || answered->barcodes.size() != reading.barcodes.size())
        __builtin_trap();
    for (std::size_t i = 0; i < reading.barcodes.size(); ++i)
        if (answered->barcodes[i].digits != reading.barcodes[i].digits)
            __builtin_trap();
    return 0;
}
