#pragma once

#include <cstdio>
#include <stop_token>
#include <string_view>

namespace quelmora::cli {

// Where a command line mode writes, and what stops it.
struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The output is a terminal: progress is redrawn on one line instead of written line after line.
    bool outIsTerminal = false;
    // A stop request (Ctrl+C) ends the work after the file under way.
    std::stop_token cancel;
    // A stop request (a second Ctrl+C) ends the work at once.
    std::stop_token stopNow;
};

// Writes `text` and a line end.
inline void printLine(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

} // namespace quelmora::cli
