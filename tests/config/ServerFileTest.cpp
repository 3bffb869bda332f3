/*
 * Checks which of two places the server's name is read from, and what is reported when the file is
 * missing, vanishes or fails. The fixture lays out both places in a temporary folder and runs
 * loadServerName with a callback that records each name assigned. That callback can also run a
 * step in the middle of the load, which lets tests remove files or throw at that moment. The tests
 * then compare the state returned with the names recorded.
 */
#include "config/ServerFile.h"

#include "FailingFiles.h"
#include "TemporaryFolder.h"
#include "config/InOutError.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quelmora::config::test {
namespace {

class ServerFile : public testing::Test {
protected:
    // The name is decoded by the locale's encoding, so each test runs in UTF-8; the destructor
    // puts "C" back for the tests that follow in this process.
    ServerFile() { std::setlocale(LC_ALL, "C.UTF-8"); }
    ~ServerFile() override { std::setlocale(LC_ALL, "C"); }

    std::filesystem::path besideProgram() const { return places.programFolder / "sys.txt"; }

    // Runs loadServerName, recording every server name assigned.
    ServerFileState load(const std::function<void()>& whileAssigning = [] {}) {
        return loadServerName(places, [&](const std::string& server) {
            // Recorded before the extra step runs, so the name is seen even when that step throws.
            assigned.push_back(server);
            whileAssigning();
        });
    }

    TemporaryFolder folder;
    // Built from `folder`, which must therefore be declared first. Neither folder exists yet;
    // writeFile creates them when needed.
    ServerFilePlaces places{folder.path() / "program", folder.path() / "bkp" / "sys.txt"};
    std::vector<std::string> assigned;
};

struct PlacesCase {
    const char* name;
    std::function<void(const ServerFilePlaces&)> arrange;
    std::optional<std::string> server; // none: no file found
};

class ServerFilePlacesTried : public ServerFile, public testing::WithParamInterface<PlacesCase> {};

TEST_P(ServerFilePlacesTried, TheFirstExistingFileIsRead) {
    // The arranging functions make links and folders directly under this one, which fails if it is
    // not there.
    std::filesystem::create_directories(places.programFolder);
    GetParam().arrange(places);
    const ServerFileState state = load();
    if (GetParam().server) {
        EXPECT_EQ(state, ServerFileState::Present);
        // The whole list is compared, so a second assignment would fail as well.
        EXPECT_EQ(assigned, std::vector{*GetParam().server});
    } else {
        EXPECT_EQ(state, ServerFileState::Missing);
        EXPECT_TRUE(assigned.empty());
    }
}

// The two files hold different names, so the name assigned tells which one was read.
void writeBoth(const ServerFilePlaces& places) {
    writeFile(places.programFolder / "sys.txt", "programa\r\n");
    writeFile(places.fallback, "fixo\r\n");
}

void fallbackBehindFolder(const ServerFilePlaces& places) {
    std::filesystem::create_directory(places.programFolder / "sys.txt");
    writeFile(places.fallback, "fixo\r\n");
}

// gone.txt is never created: the link itself is there but leads nowhere, and must count as no
// file.
void fallbackBehindDanglingLink(const ServerFilePlaces& places) {
    std::filesystem::create_symlink(places.programFolder / "gone.txt", places.programFolder / "sys.txt");
    writeFile(places.fallback, "fixo\r\n");
}

// No fallback is written, so passing over the link would show as Missing.
void linkToAFile(const ServerFilePlaces& places) {
    writeFile(places.programFolder / "real.txt", "ligado\r\n");
    std::filesystem::create_symlink(places.programFolder / "real.txt", places.programFolder / "sys.txt");
}

void linkToAFolder(const ServerFilePlaces& places) {
    std::filesystem::create_directory(places.programFolder / "pasta");
    std::filesystem::create_symlink(places.programFolder / "pasta", places.programFolder / "sys.txt");
    writeFile(places.fallback, "fixo\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    ServerFile, ServerFilePlacesTried,
    testing::Values(PlacesCase{"BothPlaces", writeBoth, "programa"},
                    PlacesCase{"OnlyFallback", [](auto& p) { writeFile(p.fallback, "fixo"); }, "fixo"},
                    PlacesCase{"OnlyBesideProgram",
                               [](auto& p) { writeFile(p.programFolder / "sys.txt", "programa"); },
                               "programa"},
                    PlacesCase{"FolderNamedLikeTheFile", fallbackBehindFolder, "fixo"},
                    PlacesCase{"DanglingLink", fallbackBehindDanglingLink, "fixo"},
                    PlacesCase{"LinkToAFile", linkToAFile, "ligado"},
                    PlacesCase{"LinkToAFolder", linkToAFolder, "fixo"},
                    PlacesCase{"Neither", [](auto&) {}, std::nullopt}),
    [](const testing::TestParamInfo<PlacesCase>& caseInfo) { return caseInfo.param.name; });

// An empty file still counts as found: the empty name is assigned once, unlike the Neither case,
// where nothing is assigned.
TEST_F(ServerFile, EmptyFileAssignsTheEmptyName) {
    writeFile(besideProgram(), "");
    EXPECT_EQ(load(), ServerFileState::Present);
    EXPECT_EQ(assigned, std::vector<std::string>{""});
}

// Only the line end goes. The byte order mark stays as U+FEFF and the blank before the carriage
// return is kept.
TEST_F(ServerFile, NameIsDecodedFromTheLocalesEncodingWithItsByteOrderMark) {
    writeFile(besideProgram(), "\xEF\xBB\xBF"
                               "servidor-\xC3\xA7"
                               " \r\n");
    EXPECT_EQ(load(), ServerFileState::Present);
    EXPECT_EQ(assigned, std::vector<std::string>{"\uFEFFservidor-ç "});
}

// The file is removed during the assignment, so Missing here shows that the state is settled after
// the callback returns, not when the file was opened.
TEST_F(ServerFile, FileGoneAfterTheReadingIsAssignedAndMissing) {
    writeFile(besideProgram(), "db.loja\r\n");
    EXPECT_EQ(load([&] { std::filesystem::remove(besideProgram()); }), ServerFileState::Missing);
    EXPECT_EQ(assigned, std::vector<std::string>{"db.loja"});
}

TEST_F(ServerFile, TheFreshTestLooksAtThePlaceThatWasChosen) {
    writeFile(places.fallback, "fixo\r\n");
    // A file appearing beside the program after the choice does not make the chosen one's loss unseen.
    EXPECT_EQ(load([&] {
                  std::filesystem::remove(places.fallback);
                  writeFile(besideProgram(), "programa\r\n");
              }),
              ServerFileState::Missing);
    EXPECT_EQ(assigned, std::vector<std::string>{"fixo"});
}

// Counts this process's open descriptors. The one opened to list the folder is counted too, but
// equally in every call, so two counts can be compared.
std::size_t openDescriptorCount() {
    const std::filesystem::directory_iterator descriptors("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(descriptors), end(descriptors)));
}

TEST_F(ServerFile, AnAssignmentThatFailsClosesTheFileAndPassesTheErrorOn) {
    writeFile(besideProgram(), "db.loja\r\n");
    const std::size_t openBefore = openDescriptorCount();
    EXPECT_THROW((void)load([] { throw std::runtime_error("falhou"); }), std::runtime_error);
    EXPECT_EQ(assigned, std::vector<std::string>{"db.loja"});
    EXPECT_EQ(openDescriptorCount(), openBefore);
}

// A readable fallback stands ready, so that a failure beside the program which wrongly led on to
// it would show as "fixo" in `assigned`.
class ServerFileFailing : public ServerFile {
protected:
    ServerFileFailing() {
        std::filesystem::create_directories(places.programFolder);
        writeFile(places.fallback, "fixo\r\n");
    }

    void expectSystemsErrorAndNoAssignment(int errorCode) {
        try {
            (void)load();
            ADD_FAILURE() << "no InOutError";
        } catch (const InOutError& error) {
            // The message must be exactly the system's text for the code, with nothing added such
            // as the path.
            EXPECT_STREQ(error.what(), std::strerror(errorCode));
        }
        EXPECT_TRUE(assigned.empty());
    }
};

// The link leads to something that exists and is no folder, so the place is chosen; the error
// comes from reading it.
TEST_F(ServerFileFailing, FileThatCannotBeRead) {
    std::filesystem::create_symlink(unreadableFile, besideProgram());
    expectSystemsErrorAndNoAssignment(EIO);
}

// Here the error already comes from opening, and it too must end the load instead of moving on to
// the fallback.
TEST_F(ServerFileFailing, FileThatCannotBeOpened) {
    BoundSocket socket(besideProgram());
    expectSystemsErrorAndNoAssignment(ENXIO);
}

} // namespace
} // namespace quelmora::config::test
