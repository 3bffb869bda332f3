/*
 * Checks the progress line of a running import, from the counts and elapsed time to the exact
 * Portuguese text.
 */
#include "import/ProgressText.h"

#include <gtest/gtest.h>

using namespace quelmora::import;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t megabyte = 1024 * 1024;

TEST(ProgressText, FilesMegabytesRateAndTimeLeftInTheWindowsWords) {
    // The third case works out as 8 MB in 2 s, so 4,0 MB/s, and the 112 MB left take 28 s. After
    // only 1 s neither rate nor time left is shown.
    const struct {
        RunProgress progress;
        std::chrono::steady_clock::duration elapsed;
        const char* expected;
    } cases[] = {
        {{0, 300, 0, 120 * megabyte}, 0s, "0 de 300 arquivos · 0,0 de 120,0 MB"},
        {{12, 300, megabyte / 2, 120 * megabyte}, 1s, "12 de 300 arquivos · 0,5 de 120,0 MB"},
        {{12, 300, 8 * megabyte, 120 * megabyte},
         2s,
         "12 de 300 arquivos · 8,0 de 120,0 MB · 4,0 MB/s · faltam 0:28"},
        {{299, 300, 100 * megabyte, 700 * megabyte},
         50s,
         "299 de 300 arquivos · 100,0 de 700,0 MB · 2,0 MB/s · faltam 5:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.progress, c.elapsed), c.expected);
}

} // namespace
