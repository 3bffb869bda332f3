#pragma once

#include "import/ImportRun.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace quelmora::cli {

// A bar of `width` cells, filled in the proportion of the bytes done (of the files when there are no bytes):
// "[########----------------]".
std::string progressBar(const import::RunProgress& progress, std::size_t width);

// Shows a stage's progress on a console: on a terminal one line redrawn, elsewhere (a log, a pipe) a plain
// line at most every `plainEvery`; the line that says the stage is done is always shown.
class ProgressPrinter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    ProgressPrinter(std::FILE* out, bool outIsTerminal, std::chrono::steady_clock::duration plainEvery,
                    Clock clock = &std::chrono::steady_clock::now);

    // The run's progress, with a bar on a terminal.
    void show(const import::RunProgress& progress);
    // The text of a stage's progress, `done` of `total`.
    void show(const std::string& text, std::size_t done, std::size_t total);
    // Ends the redrawn line, so that what follows starts on a line of its own.
    void finish();

private:
    bool isDue(bool last, std::chrono::steady_clock::time_point now);
    void print(const std::string& line);

    std::FILE* m_out;
    bool m_terminal;
    std::chrono::steady_clock::duration m_plainEvery;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown;
    bool m_shownOnce = false;
};

} // namespace quelmora::cli
