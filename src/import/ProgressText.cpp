#include "import/ProgressText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quelmora::import {
namespace {

constexpr double bytesPerMegabyte = 1024.0 * 1024.0;

// One decimal, with the comma Brazilian Portuguese writes.
std::string decimal(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f", value);
    std::string written(text.data());
    std::replace(written.begin(), written.end(), '.', ',');
    return written;
}

std::string minutesAndSeconds(long long seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%lld:%02lld", seconds / 60, seconds % 60);
    return text.data();
}

} // namespace

std::string progressText(const RunProgress& progress, std::chrono::steady_clock::duration elapsed) {
    std::string text = std::to_string(progress.filesDone) + " de " + std::to_string(progress.filesTotal) +
                       " arquivos · " + decimal(static_cast<double>(progress.bytesDone) / bytesPerMegabyte) +
                       " de " + decimal(static_cast<double>(progress.bytesTotal) / bytesPerMegabyte) + " MB";
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (progress.bytesDone < bytesPerMegabyte || seconds <= 0)
        return text;
    const double rate = static_cast<double>(progress.bytesDone) / seconds;
    const auto left = static_cast<long long>(
        static_cast<double>(progress.bytesTotal - std::min(progress.bytesTotal, progress.bytesDone)) / rate +
        0.5);
    return text + " · " + decimal(rate / bytesPerMegabyte) + " MB/s · faltam " + minutesAndSeconds(left);
}

} // namespace quelmora::import
