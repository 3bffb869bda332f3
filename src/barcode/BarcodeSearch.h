#pragma once

#include "barcode/ProductBarcode.h"
#include "barcode/ReaderLimits.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <span>

namespace quelmora::barcode {

// The name of the reader program, which is installed beside the program that uses it.
inline constexpr const char* readerProgramName = "quelmora-barcode-reader";

// Looks for product barcodes in a picture file through the reader program, in a child process, so that a
// reading that fails in any way (ZXing ends its process on some pictures) takes neither the window nor an
// import down. The child gets a bounded time, a bounded address space and an environment of PATH and LANG
// only; a file larger than the reader takes (ReaderLimits.h) is not sent. Each search starts its own process
// through QProcess, whose blocking calls need no event loop and work on any thread; a search shares nothing,
// so searches may run on several threads at once. Blocking: call it from a worker thread.
class BarcodeSearch {
public:
    // How long a reading may take before its process is killed.
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};

    // With the reader program beside the running program.
    BarcodeSearch();
    // `memoryLimit` is the address space of the child in bytes (not applied in a build with AddressSanitizer,
    // see ReaderLimits.h).
    BarcodeSearch(QString readerProgram, std::chrono::milliseconds timeLimit,
                  std::uint64_t memoryLimit = defaultReaderMemory);

    // What the reader found in the picture file. Never fails: a reader that cannot start, crashes, takes
    // too long, runs out of memory or answers nonsense, a picture it cannot decode and a file larger than it
    // takes give no barcodes and a note that says why.
    BarcodeReading search(std::span<const std::uint8_t> file) const;

    // The reader program beside the running program: in the application's folder when there is an
    // application object, otherwise in the folder of the process's executable.
    static QString defaultReaderProgram();

private:
    QString m_readerProgram;
    std::chrono::milliseconds m_timeLimit;
    std::uint64_t m_memoryLimit;
};

} // namespace quelmora::barcode
