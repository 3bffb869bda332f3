#pragma once

#include "barcode/ProductBarcode.h"
#include "import/Scan.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quelmora::barcode {
class BarcodeSearch;
}

namespace quelmora::import {

// How the pictures of an import are searched for barcodes.
struct PhotoReading {
    // Nothing: the pictures are not searched.
    const barcode::BarcodeSearch* search = nullptr;
    // Called after each picture is searched, with the pictures done and the pictures to search.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // A stop request ends the search after the pictures under way; the rest show no barcode.
    std::stop_token cancel;
};

// The barcodes each of `files` shows, in their order, searched on as many threads as the machine has cores.
// A file that cannot be read gives no barcode and a note that says why, as a picture the search cannot read.
std::vector<barcode::BarcodeReading> readPhotoBarcodes(const std::vector<const ScanEntry*>& files,
                                                       const PhotoReading& reading);

// The product numbers (GTIN-14) of the barcodes a picture shows, as files are matched by them.
std::vector<std::string> numbersShown(const barcode::BarcodeReading& photo);

} // namespace quelmora::import
