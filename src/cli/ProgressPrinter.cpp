#include "cli/ProgressPrinter.h"

#include "cli/Console.h"
#include "import/ProgressText.h"

#include <algorithm>

namespace quelmora::cli {
namespace {

// A terminal is redrawn often enough to look alive; a log gets a line every few seconds.
constexpr auto terminalInterval = std::chrono::milliseconds(100);
constexpr auto plainInterval = std::chrono::seconds(5);
constexpr std::size_t barWidth = 24;

} // namespace

std::string progressBar(const import::RunProgress& progress, std::size_t width) {
    const double fraction =
        progress.bytesTotal > 0
            ? static_cast<double>(progress.bytesDone) / static_cast<double>(progress.bytesTotal)
        : progress.filesTotal > 0
            ? static_cast<double>(progress.filesDone) / static_cast<double>(progress.filesTotal)
            : 1.0;
    const auto filled = std::min(width, static_cast<std::size_t>(fraction * static_cast<double>(width)));
    return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

ProgressPrinter::ProgressPrinter(std::FILE* out, bool outIsTerminal)
    : m_out(out)
    , m_terminal(outIsTerminal)
    , m_start(std::chrono::steady_clock::now()) {}

void ProgressPrinter::show(const import::RunProgress& progress) {
    const auto now = std::chrono::steady_clock::now();
    const bool last = progress.filesDone == progress.filesTotal;
    if (m_shownOnce && !last && now - m_lastShown < (m_terminal ? terminalInterval : plainInterval))
        return;
    m_shownOnce = true;
    m_lastShown = now;
    const std::string text = import::progressText(progress, now - m_start);
    if (m_terminal) {
        // Back to the line's start, and whatever a longer line before left is cleared.
        const std::string line = "\r" + progressBar(progress, barWidth) + " " + text + "\x1b[K";
        std::fwrite(line.data(), 1, line.size(), m_out);
        std::fflush(m_out);
    } else {
        printLine(m_out, text);
        std::fflush(m_out);
    }
}

void ProgressPrinter::finish() {
    if (m_terminal && m_shownOnce)
        std::fputc('\n', m_out);
}

} // namespace quelmora::cli
