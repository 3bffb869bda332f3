#include "cli/ProgressPrinter.h"

#include "import/ProgressText.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace quelmora::cli;
using namespace std::chrono_literals;

namespace {

struct BarCase {
    quelmora::import::RunProgress progress;
    const char* bar;
};

TEST(ProgressBar, FillsByTheBytesDoneOrElseTheFiles) {
    const BarCase cases[] = {
        {{.filesDone = 0, .filesTotal = 4, .bytesDone = 0, .bytesTotal = 100}, "[----------]"},
        {{.filesDone = 1, .filesTotal = 4, .bytesDone = 75, .bytesTotal = 100}, "[#######---]"},
        {{.filesDone = 3, .filesTotal = 4, .bytesDone = 0, .bytesTotal = 0}, "[#######---]"},
        {{.filesDone = 4, .filesTotal = 4, .bytesDone = 100, .bytesTotal = 100}, "[##########]"},
        {{.filesDone = 0, .filesTotal = 0, .bytesDone = 0, .bytesTotal = 0}, "[##########]"},
    };
    for (const BarCase& c : cases)
        EXPECT_EQ(progressBar(c.progress, 10), c.bar) << c.progress.filesDone << " " << c.progress.bytesDone;
}

// What a printer writes, kept in memory.
class Output {
public:
    Output()
        : m_stream(open_memstream(&m_text, &m_size)) {}
    ~Output() {
        std::fclose(m_stream);
        std::free(m_text);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::FILE* stream() const { return m_stream; }
    std::string text() const {
        std::fflush(m_stream);
        return {m_text, m_size};
    }

private:
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_stream;
};

// The barcodes' search calls back after each photo; the printer, on a clock the test moves, writes a plain
// line at most once a second, redraws a terminal's line at most every tenth of a second, and always shows the
// last one.
TEST(ProgressPrinter, ShowsAStageAtMostOnceASecondAndItsEnd) {
    const struct {
        const char* name;
        bool terminal;
        const char* expected;
    } cases[] = {
        {"log", false,
         "Procurando códigos de barras nas fotos: 1 de 5\n"
         "Procurando códigos de barras nas fotos: 4 de 5\n"
         "Procurando códigos de barras nas fotos: 5 de 5\n"},
        {"terminal", true,
         "\rProcurando códigos de barras nas fotos: 1 de 5\x1b[K"
         "\rProcurando códigos de barras nas fotos: 2 de 5\x1b[K"
         "\rProcurando códigos de barras nas fotos: 3 de 5\x1b[K"
         "\rProcurando códigos de barras nas fotos: 5 de 5\x1b[K\n"},
    };
    // When each photo is done, from the start.
    const std::chrono::milliseconds doneAt[] = {0ms, 400ms, 999ms, 1000ms, 1100ms};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Output output;
        auto now = std::chrono::steady_clock::time_point();
        ProgressPrinter printer(output.stream(), c.terminal, 1s, [&now] { return now; });
        for (std::size_t done = 1; done <= std::size(doneAt); ++done) {
            now = std::chrono::steady_clock::time_point() + doneAt[done - 1];
            printer.show(quelmora::import::barcodeProgressText(done, 5), done, 5);
        }
        printer.finish();
        EXPECT_EQ(output.text(), c.expected);
    }
}

} // namespace
