/*
 * Limits how often progress reaches the console and draws it either as one line rewritten in place
 * or as separate lines. Both show() forms ask isDue() first and drop the update when it comes too
 * soon, and print() then writes and flushes what passed. The run's form adds the elapsed time
 * since construction and, on a terminal, a bar. finish() comes after the last update.
 */
#include "cli/ProgressPrinter.h"

#include "cli/Console.h"
#include "import/ProgressText.h"

#include <algorithm>
#include <utility>

namespace quelmora::cli {
namespace {

// A terminal is redrawn often enough to look alive.
constexpr auto terminalInterval = std::chrono::milliseconds(100);
constexpr std::size_t barWidth = 24;

} // namespace

std::string progressBar(const import::RunProgress& progress, std::size_t width) {
    // With neither bytes nor files to count, the bar is full, which also avoids a division by
    // zero.
    const double fraction =
        progress.bytesTotal > 0
            ? static_cast<double>(progress.bytesDone) / static_cast<double>(progress.bytesTotal)
        : progress.filesTotal > 0
            ? static_cast<double>(progress.filesDone) / static_cast<double>(progress.filesTotal)
            : 1.0;
    // The cast rounds down: 50 of 200 bytes fill 6 of 24 cells. The cap keeps `width - filled`
    // from wrapping round when more is done than the total announced.
    const auto filled = std::min(width, static_cast<std::size_t>(fraction * static_cast<double>(width)));
    return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

ProgressPrinter::ProgressPrinter(std::FILE* out, bool outIsTerminal,
                                 std::chrono::steady_clock::duration plainEvery, Clock clock)
    : m_out(out)
    , m_terminal(outIsTerminal)
    , m_plainEvery(plainEvery)
    , m_clock(std::move(clock))
    , m_start(m_clock()) {}

void ProgressPrinter::show(const import::RunProgress& progress) {
    const auto now = m_clock();
    if (!isDue(progress.filesDone == progress.filesTotal, now))
        return;
    const std::string text = import::progressText(progress, now - m_start);
    print(m_terminal ? progressBar(progress, barWidth) + " " + text : text);
}

void ProgressPrinter::show(const std::string& text, std::size_t done, std::size_t total) {
    if (isDue(done == total, m_clock()))
        print(text);
}

// Does nothing when no update was shown, or off a terminal, where print() has already ended its
// lines.
void ProgressPrinter::finish() {
    if (m_terminal && m_shownOnce)
        std::fputc('\n', m_out);
}

// A true answer also restarts the interval, so ask once per update and print whenever it says yes.
bool ProgressPrinter::isDue(bool last, std::chrono::steady_clock::time_point now) {
    if (m_shownOnce && !last && now - m_lastShown < (m_terminal ? terminalInterval : m_plainEvery))
        return false;
    m_shownOnce = true;
    m_lastShown = now;
    return true;
}

void ProgressPrinter::print(const std::string& line) {
    if (m_terminal) {
        // Back to the line's start, and whatever a longer line before left is cleared.
        const std::string redrawn = "\r" + line + "\x1b[K";
        std::fwrite(redrawn.data(), 1, redrawn.size(), m_out);
    } else {
        printLine(m_out, line);
    }
    std::fflush(m_out);
}

} // namespace quelmora::cli
