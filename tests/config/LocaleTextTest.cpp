/*
 * Checks the turning of bytes in a named character set, or in the locale's own, into UTF-8. A
 * table pairs bytes with the text due, and single tests cover long input, an unknown character set
 * and the locale. The last test changes the locale of the whole process and leaves it at "C".
 */
#include "config/LocaleText.h"

#include "config/InOutError.h"

#include <cerrno>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace quelmora::config::test {
namespace {

struct DecodingCase {
    const char* name;
    const char* codeSet;
    std::string bytes;
    std::string utf8;
};

class Decoding : public testing::TestWithParam<DecodingCase> {};

TEST_P(Decoding, GivesTheTextInUtf8) {
    EXPECT_EQ(textToUtf8(GetParam().bytes, GetParam().codeSet), GetParam().utf8);
}

// A byte that cannot be decoded becomes U+FFFD (EF BF BD) and decoding goes on: in "a\xC7z" the z
// cannot continue the sequence, so C7 alone is replaced. The byte order mark stands in a literal
// of its own because its last hex escape would otherwise take in the "db".
INSTANTIATE_TEST_SUITE_P(
    LocaleText, Decoding,
    testing::Values(DecodingCase{"Ascii", "CP1252", "db.loja-01", "db.loja-01"},
                    DecodingCase{"AnsiLetters", "CP1252", "CONFEC\xC7\xC3O \x80", "CONFECÇÃO €"},
                    DecodingCase{"ByteOrderMarkInAnsi", "CP1252",
                                 "\xEF\xBB\xBF"
                                 "db",
                                 "ï»¿db"},
                    DecodingCase{"ByteOrderMarkInUtf8", "UTF-8",
                                 "\xEF\xBB\xBF"
                                 "db",
                                 "\xEF\xBB\xBF"
                                 "db"},
                    DecodingCase{"InvalidByteReplaced", "UTF-8", "a\xC7z", "a\xEF\xBF\xBDz"},
                    DecodingCase{"CutSequenceAtTheEnd", "UTF-8", "a\xC3", "a\xEF\xBF\xBD"},
                    DecodingCase{"NonAsciiInAscii", "ANSI_X3.4-1968", "\xC3\x87", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    DecodingCase{"Empty", "CP1252", "", ""}),
    [](const testing::TestParamInfo<DecodingCase>& caseInfo) { return caseInfo.param.name; });

// In CP1252 the byte E9 is é, two bytes in UTF-8, so 102400 bytes must grow to 204800.
TEST(LocaleText, TextLongerThanOneRoundOfConversion) {
    const std::string bytes(100 * 1024, '\xE9');
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        expected += "é";
    EXPECT_EQ(textToUtf8(bytes, "CP1252"), expected);
}

TEST(LocaleText, UnknownCharacterSetIsAnInOutError) {
    try {
        textToUtf8("db", "NO-SUCH-CHARSET");
        ADD_FAILURE() << "no InOutError";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.errorCode(), EINVAL);
    }
}

TEST(LocaleText, FollowsTheLocalesEncoding) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_EQ(localeTextToUtf8("\xC3\x87"), "Ç");
    // The same two bytes now give one U+FFFD each, as neither is ASCII.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(localeTextToUtf8("\xC3\x87"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace quelmora::config::test
