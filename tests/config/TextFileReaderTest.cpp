/*
 * Checks how a text file is read line by line and how its failures are reported. Each test writes
 * a file into a fresh temporary folder, or takes one that cannot be used, and reads it through
 * TextFileReader. Lines are compared as raw bytes, with no decoding; failures are compared by
 * error number and by message.
 */
#include "config/TextFileReader.h"

#include "FailingFiles.h"
#include "TemporaryFolder.h"
#include "config/InOutError.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace quelmora::config::test {
namespace {

struct FirstLineCase {
    const char* name;
    std::string content;
    std::string firstLine;
};

class FirstLine : public testing::TestWithParam<FirstLineCase> {};

TEST_P(FirstLine, IsTheBytesUpToTheLineFeedWithoutCarriageReturns) {
    TemporaryFolder folder;
    writeFile(folder.path() / "sys.txt", GetParam().content);
    TextFileReader reader(folder.path() / "sys.txt");
    EXPECT_EQ(reader.readLine(), GetParam().firstLine);
    reader.close();
}

const std::string longName(100 * 1024, 'x');

// Carriage returns are dropped wherever they stand: "\rdb\r.lo\rja\r\r\n" gives "db.loja". The
// byte 1A ends the text even in mid-line. The NUL case passes its lengths, 8 and 7, because a
// string made from the bare literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    TextFileReader, FirstLine,
    testing::Values(FirstLineCase{"CrLfAndFurtherLines", "db.loja\r\nsegundo\r\nterceiro\r\n", "db.loja"},
                    FirstLineCase{"NoLineEnd", "db.loja", "db.loja"},
                    FirstLineCase{"LoneCarriageReturnsDropped", "\rdb\r.lo\rja\r\r\nresto", "db.loja"},
                    FirstLineCase{"BlanksAndTabsKept", "  db loja\t \n", "  db loja\t "},
                    FirstLineCase{"EmptyFile", "", ""},
                    FirstLineCase{"EmptyFirstLine", "\r\ndb.loja\r\n", ""},
                    FirstLineCase{"ByteOrderMarkKept",
                                  "\xEF\xBB\xBF"
                                  "db.loja\r\n",
                                  "\xEF\xBB\xBF"
                                  "db.loja"},
                    FirstLineCase{"EndOfTextByteEndsTheLine", "db\x1A.loja\r\n", "db"},
                    FirstLineCase{"NulByteKept", std::string("db\0loja\n", 8), std::string("db\0loja", 7)},
                    FirstLineCase{"LongLine", longName + "\r\nresto", longName}),
    [](const testing::TestParamInfo<FirstLineCase>& caseInfo) { return caseInfo.param.name; });

// After 1A the reader stays at its end: "tres" and the whole line "quatro" are never returned, and
// each further call gives an empty line.
TEST(TextFileReader, ReadsOnAfterTheLineEndAndNothingAfterEndOfText) {
    TemporaryFolder folder;
    writeFile(folder.path() / "sys.txt", "um\r\ndois\x1Atres\r\nquatro\r\n");
    TextFileReader reader(folder.path() / "sys.txt");
    EXPECT_EQ(reader.readLine(), "um");
    EXPECT_EQ(reader.readLine(), "dois");
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_EQ(reader.readLine(), "");
    reader.close();
}

// The step must throw InOutError; another exception type is not caught here and fails the test.
void expectInOutError(int expectedCode, const auto& step) {
    try {
        step();
        ADD_FAILURE() << "no InOutError";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.errorCode(), expectedCode);
        EXPECT_STREQ(error.what(), std::strerror(expectedCode));
    }
}

TEST(TextFileReader, FailuresCarryTheSystemsText) {
    TemporaryFolder folder;
    expectInOutError(ENOENT, [&] { TextFileReader reader(folder.path() / "sys.txt"); });
    // Creation and reading are both inside the step, so the error may come from either.
    expectInOutError(EISDIR, [&] { TextFileReader(folder.path()).readLine(); });

    BoundSocket socket(folder.path() / "socket");
    expectInOutError(ENXIO, [&] { TextFileReader reader(folder.path() / "socket"); });

    // Created outside the step: opening must succeed here, and only the reading may fail.
    TextFileReader reader(unreadableFile);
    expectInOutError(EIO, [&] { reader.readLine(); });
}

} // namespace
} // namespace quelmora::config::test
