/*
 * Formats the progress of a run and of the barcode search as Portuguese text, working out the rate
 * and the time left from the bytes done and the time elapsed.
 */
#include "import/ProgressText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace quelmora::import {
namespace {

constexpr std::uint64_t megabyte = std::uint64_t{1} << 20;

double megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(megabyte);
}

// One decimal, with the comma Brazilian Portuguese writes.
std::string decimal(double value) {
    std::array<char, 32> text{};
    // snprintf follows the C locale: where that already writes a comma, the replacement below
    // finds nothing to change.
    std::snprintf(text.data(), text.size(), "%.1f", value);
    std::string written(text.data());
    std::replace(written.begin(), written.end(), '.', ',');
    return written;
}

// Minutes are not folded into hours: 3725 seconds give "62:05".
std::string minutesAndSeconds(long long seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%lld:%02lld", seconds / 60, seconds % 60);
    return text.data();
}

} // namespace

std::string progressText(const RunProgress& progress, std::chrono::steady_clock::duration elapsed) {
    std::string text = std::to_string(progress.filesDone) + " de " + std::to_string(progress.filesTotal) +
                       " arquivos · " + decimal(megabytes(progress.bytesDone)) + " de " +
                       decimal(megabytes(progress.bytesTotal)) + " MB";
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // Past this check both the bytes and the time are above zero, so neither division below is by
    // zero.
    if (progress.bytesDone < megabyte || seconds <= 0)
        return text;
    const double rate = static_cast<double>(progress.bytesDone) / seconds;
    // The min keeps the unsigned subtraction from wrapping when more bytes are done than the
    // total. With 10 of 40 MB done in 5 seconds, the rate is 2 MB/s and the 30 MB left give
    // "faltam 0:15".
    const std::uint64_t bytesLeft = progress.bytesTotal - std::min(progress.bytesTotal, progress.bytesDone);
    const long long left = std::llround(static_cast<double>(bytesLeft) / rate);
    return text + " · " + decimal(rate / static_cast<double>(megabyte)) + " MB/s · faltam " +
           minutesAndSeconds(left);
}

std::string barcodeProgressText(std::size_t done, std::size_t total) {
    return "Procurando códigos de barras nas fotos: " + std::to_string(done) + " de " + std::to_string(total);
}

} // namespace quelmora::import
