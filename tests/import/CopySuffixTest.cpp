#include "import/CopySuffix.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>

using namespace quelmora::import;

namespace {

struct SuffixCase {
    std::string_view stem; // in upper case, as the matcher passes it
    std::optional<std::string_view> original;
};

const SuffixCase suffixCases[] = {
    {"SAB-250 (2)", "SAB-250"},
    {"SAB-250 (99)", "SAB-250"},
    {"SAB-250_2", "SAB-250"},
    {"7891234001016-3", "7891234001016"},
    {"SAB-250 - COPIA", "SAB-250"},
    {"SAB-250 - C\xC3\x93PIA", "SAB-250"},
    {"SAB-250 - C\xC3\x93PIA (2)", "SAB-250"},
    {"SAB-250 COPY", "SAB-250"},
    {"SAB-250 COPY 2", "SAB-250"},
    {"SAB-250", std::nullopt},
    {"SAB-250 (100)", std::nullopt}, // more than 99
    {"SAB-250 (0)", std::nullopt},   // copies count from 1
    {"SAB-250_02", std::nullopt},    // a leading zero numbers a series, not a copy
    {"SAB-250 2", std::nullopt},     // a bare number only after a copy word
    {"SAB-250(2)", std::nullopt},
    {"SAB-250 (2", std::nullopt},
    {"20200810_111707", std::nullopt}, // a camera's time is not a copy number
    {"IMG_7", "IMG"},
    {"_2", std::nullopt}, // nothing before the suffix
    {" COPY", std::nullopt},
    {"", std::nullopt},
};

TEST(CopySuffix, IsTakenOffOnlyInTheFormsCopyingGivesAName) {
    for (const SuffixCase& c : suffixCases)
        EXPECT_EQ(withoutCopySuffix(c.stem), c.original) << c.stem;
}

} // namespace
