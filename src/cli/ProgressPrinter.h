#pragma once

#include "import/ImportRun.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace quelmora::cli {

// A bar of `width` cells, filled in the proportion of the bytes done (of the files when there are no bytes):
// "[########----------------]".
std::string progressBar(const import::RunProgress& progress, std::size_t width);

// Shows an import's progress on a console: on a terminal a bar and the progress text redrawn on one line,
// elsewhere (a log, a pipe) a plain line now and then and one at the end.
class ProgressPrinter {
public:
    ProgressPrinter(std::FILE* out, bool outIsTerminal);

    void show(const import::RunProgress& progress);
    // Ends the redrawn line, so that what follows starts on a line of its own.
    void finish();

private:
    std::FILE* m_out;
    bool m_terminal;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown;
    bool m_shownOnce = false;
};

} // namespace quelmora::cli
