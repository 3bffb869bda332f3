#pragma once

#include "barcode/ProductBarcode.h"
#include "barcode/ReaderLimits.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace quelmora::barcode {

class IdleReaders;

// The name of the reader program: built beside the program that uses it, installed in the system's folder
// for helper programs (readerProgramFor).
inline constexpr const char* readerProgramName = "quelmora-barcode-reader";

// How long a reader program lives.
enum class ReaderLife {
    OnePicture,   // started for each picture, as it reads one file from its input
    ManyPictures, // kept for the next picture once it answered, as it serves one request after another
};

// Looks for product barcodes in a picture file through the reader program, in a child process, so that a
// reading that fails in any way (ZXing ends its process on some pictures) takes neither the window nor an
// import down. The child gets a bounded time, a bounded address space and an environment of PATH and LANG
// only; a file larger than the reader takes (ReaderLimits.h) is not sent. Searches may run on several threads
// at once, each with a reader of its own. Blocking: call it from a worker thread.
//
// A search that keeps its readers (ReaderLife::ManyPictures) starts a reader only when none is idle, and
// keeps it after a reading it answered: the readers of an import are started once, not once per picture.
// Copies of a search share its idle readers, which end when the last copy goes. A reader that fails, takes
// too long or answers nonsense is ended, and the picture gets the note that says why; the next picture gets a
// new reader.
class BarcodeSearch {
public:
    // How long a reading may take before its process is killed.
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};

    // With the reader program of the running program (defaultReaderProgram), kept for many pictures.
    BarcodeSearch();
    // `memoryLimit` is the address space of the child in bytes (not applied in a build with AddressSanitizer,
    // see ReaderLimits.h).
    BarcodeSearch(QString readerProgram, std::chrono::milliseconds timeLimit,
                  std::uint64_t memoryLimit = defaultReaderMemory, ReaderLife life = ReaderLife::OnePicture);

    // What the reader found in the picture file. Never fails: a reader that cannot start, crashes, takes
    // too long, runs out of memory or answers nonsense, a picture it cannot decode and a file larger than it
    // takes give no barcodes and a note that says why.
    BarcodeReading search(std::span<const std::uint8_t> file) const;

    // The reader program of the running program, whose folder is the application's when there is an
    // application object, otherwise that of the process's executable (readerProgramFor).
    static QString defaultReaderProgram();

    // The reader program of a program in `programFolder`: beside it, as built, or else where it is installed,
    // the helper programs' folder of the same installation (/usr/libexec/quelmora for /usr/bin). When neither
    // exists, the one beside it, whose search then says the reader did not start.
    static QString readerProgramFor(const QString& programFolder);

private:
    BarcodeReading searchWithOneReader(std::span<const std::uint8_t> file) const;
    BarcodeReading searchWithKeptReader(std::span<const std::uint8_t> file) const;

    QString m_readerProgram;
    std::chrono::milliseconds m_timeLimit;
    std::uint64_t m_memoryLimit;
    std::shared_ptr<IdleReaders> m_idleReaders; // none for readers of one picture
};

} // namespace quelmora::barcode
