/*
 * Searches a list of pictures for barcodes on several threads and turns readings into the numbers
 * that files are matched by. The workers share one counter that hands out the files, and each
 * writes its reading to the slot of its file, so results keep the order of the input. Failures to
 * open or read a file become notes in its reading.
 */
#include "import/PhotoBarcodes.h"

#include "barcode/BarcodeSearch.h"
#include "barcode/Gtin.h"
#include "barcode/ReaderLimits.h"
#include "barcode/ReadingNotes.h"
#include "images/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace quelmora::import {
namespace {

barcode::BarcodeReading readingOf(const barcode::BarcodeSearch& search, const ScanEntry& file) {
    const images::OpenedFile opened = images::openRegularFile(file.path);
    if (!opened.stream)
        return {{}, barcode::notes::pictureUnreadable(opened.error)};
    // A file the reader would refuse is not read into memory to find that out.
    if (opened.size > barcode::maxReaderFileBytes)
        return {{}, barcode::notes::pictureTooLarge(barcode::maxReaderFileBytes)};
    std::vector<std::uint8_t> bytes;
    if (!images::readRest(opened.stream.get(), opened.size, bytes))
        return {{}, barcode::notes::pictureUnreadable(std::strerror(errno))};
    return search.search(bytes);
}

} // namespace

std::vector<std::string> numbersShown(const barcode::BarcodeReading& photo) {
    std::vector<std::string> numbers;
    // A barcode without a GTIN is left out, so the result can be shorter than the reading's list.
    for (const barcode::ProductBarcode& shown : photo.barcodes)
        if (const auto number = barcode::gtinOf(shown))
            numbers.push_back(*number);
    return numbers;
}

std::vector<barcode::BarcodeReading> readPhotoBarcodes(const std::vector<const ScanEntry*>& files,
                                                       const PhotoReading& reading) {
    std::vector<barcode::BarcodeReading> readings(files.size());
    if (!reading.search || files.empty())
        return readings;
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex progressLock;
    const auto work = [&] {
        // Each next++ hands an index to one thread, so no two write the same slot. After a stop
        // request, the slots not yet searched keep their default, empty reading.
        for (std::size_t i = next++; i < files.size() && !reading.cancel.stop_requested(); i = next++) {
            readings[i] = readingOf(*reading.search, *files[i]);
            // The lock keeps the counts rising one by one and the callback from running on two
            // threads at once.
            const std::lock_guard lock(progressLock);
            if (reading.progress)
                reading.progress(++done, files.size());
        }
    };
    // hardware_concurrency may be 0, which becomes 1; the early return for no files keeps the
    // upper bound at 1 or more, as clamp requires.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, files.size());
    {
        // This thread works too, so one helper fewer is started. Leaving the block joins the
        // helpers, which must happen before readings is returned.
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    return readings;
}

} // namespace quelmora::import
