#include "cli/ProgressPrinter.h"

#include <gtest/gtest.h>

using namespace quelmora::cli;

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

} // namespace
