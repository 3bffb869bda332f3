/*
 * Checks how the import lists a folder and tells pictures from other files by their first bytes. A
 * table of short byte strings covers the sniffing alone; the ScanFolder fixture then builds a real
 * folder with pictures, text, an empty file, a broken link, a pipe and a device link for the scan
 * to sort out. Expected lists depend on the exact names made in SetUp and on their order by path,
 * so a file added there shifts the indexes and totals used in the tests.
 */
#include "import/Scan.h"

#include "config/TemporaryFolder.h"
#include "images/ImageError.h"
#include "images/PictureFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quelmora::import;
using quelmora::config::test::TemporaryFolder;
using quelmora::config::test::writeFile;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// The first bytes of a JPEG file (SOI, then an APP0 segment's start).
const std::string jpegBytes = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s;

// A BMP file header whose pixels start at `pixelOffset`, followed by the size of an info header.
std::string bmpHead(std::uint32_t pixelOffset, std::uint32_t infoSize) {
    // Signature, file size and reserved bytes make 10 bytes; the two values added below bring the
    // head to 18.
    std::string head = "BM"s + "\x3A\x00\x00\x00"s + "\x00\x00\x00\x00"s;
    // Each value is written lowest byte first, as BMP stores it: 54 becomes 36 00 00 00 in
    // hexadecimal.
    for (std::uint32_t value : {pixelOffset, infoSize})
        for (int shift = 0; shift < 32; shift += 8)
            head += static_cast<char>((value >> shift) & 0xFF);
    return head;
}

// Goes through std::string so that heads with zero bytes inside keep their full length.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct HeadCase {
    const char* name;
    std::string head;
    FileKind kind;
};

// The BMP cases turn on the 14-byte file header: pixels can start no earlier than 14 plus the info
// header's size. So 54 goes with 40, 26 with 12 and 138 with 124, while 53 with 40 falls one byte
// inside the headers. Cutting the head to 17 bytes takes away the last byte of the info size.
const HeadCase headCases[] = {
    {"jpeg", jpegBytes, FileKind::Jpeg},
    {"jpeg start only", "\xFF\xD8\xFF"s, FileKind::Jpeg},
    {"two bytes of jpeg", "\xFF\xD8"s, FileKind::NotAPicture},
    {"windows bmp", bmpHead(54, 40) + "\x01\x00", FileKind::Bmp},
    {"os/2 bmp", bmpHead(26, 12), FileKind::Bmp},
    {"v5 bmp", bmpHead(138, 124), FileKind::Bmp},
    {"bmp info size unknown", bmpHead(54, 41), FileKind::NotAPicture},
    {"bmp pixels inside headers", bmpHead(53, 40), FileKind::NotAPicture},
    {"text starting with BM", "BM is a text file, not a picture", FileKind::NotAPicture},
    {"bmp header cut short", bmpHead(54, 40).substr(0, 17), FileKind::NotAPicture},
    {"png", "\x89PNG\r\n\x1A\n"s, FileKind::Convertible}, // stored as the JPEG it converts to
    {"png cut short", "\x89PNG\r\n"s, FileKind::NotAPicture},
    {"empty", "", FileKind::Empty},
};

TEST(PictureSniff, TellsPicturesByTheirFirstBytes) {
    for (const HeadCase& c : headCases)
        EXPECT_EQ(kindOfHead(bytesOf(c.head)), c.kind) << c.name;
}

// Root passes over permission bits, so tests that lock a file or folder with mode 0 cannot fail as
// intended and are skipped.
bool runsAsRoot() {
    return geteuid() == 0;
}

// Gives each test a fresh folder with the same contents. Tests may add to it or lock parts of it,
// but what they lock must be opened again if the folder's removal needs to enter it.
class ScanFolder : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(root() / "7891234001016.jpg", jpegBytes + std::string(100, 'x'));
        writeFile(root() / "SAB-250.bmp", bmpHead(54, 40) + std::string(40, '\0'));
        writeFile(root() / "texto.jpg", "not a picture at all");
        writeFile(root() / "vazio.jpg", "");
        writeFile(root() / "sub" / "110.jpg", jpegBytes);
        // The target is never made, so the link is broken and has to be listed as unreadable with
        // the system's reason.
        fs::create_symlink(root() / "gone.jpg", root() / "link.jpg");
        fs::create_directory(root() / "pasta.jpg");
        // A pipe named like a barcode, and links to it and to a device: none is a file to list. The pipe is
        // held open with a JPEG's first bytes in it, so that a reader that opens it reads a picture's start
        // instead of waiting for a writer.
        ASSERT_EQ(mkfifo(pipe().c_str(), 0600), 0);
        // On Linux, opening a pipe for both reading and writing does not wait for another end, and
        // keeps a writer present for as long as the descriptor stays open.
        m_pipeWriter = open(pipe().c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_pipeWriter, 0);
        // Longer than sniffLength, so even a reader that asks for a whole sniff would be satisfied
        // at once and take the pipe for a JPEG.
        const std::string waiting = jpegBytes + std::string(sniffLength, 'x');
        ASSERT_EQ(write(m_pipeWriter, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
        fs::create_symlink(pipe(), root() / "7891003010041.jpg");
        fs::create_symlink("/dev/zero", root() / "7891003010058.jpg");
    }
    // GoogleTest calls this even when an assertion in SetUp failed; the descriptor may then still
    // be -1, for which close only returns an error.
    void TearDown() override { close(m_pipeWriter); }

    fs::path pipe() const { return root() / "f"; }

    const fs::path& root() const { return m_folder.path(); }

    // Paths relative to the temporary root, with forward slashes, so that expected lists do not
    // depend on where the folder was made.
    std::vector<std::string> names(const ScanResult& result) const {
        std::vector<std::string> found;
        for (const ScanEntry& entry : result.entries)
            found.push_back(entry.path.lexically_relative(root()).generic_string());
        return found;
    }

    TemporaryFolder m_folder;
    int m_pipeWriter = -1;
};

TEST_F(ScanFolder, ListsEveryFileByPathWithTheKindItsBytesTell) {
    const ScanResult result = scanFolder(root());
    EXPECT_FALSE(result.cancelled);
    // Upper case sorts before lower case, hence "SAB-250.bmp" ahead of "link.jpg". The subfolder,
    // the folder named like a picture, the pipe and the links to pipe and device are absent. A
    // wrong list ends the test, because the checks below go by index.
    ASSERT_EQ(names(result), (std::vector<std::string>{"7891234001016.jpg", "SAB-250.bmp", "link.jpg",
                                                       "texto.jpg", "vazio.jpg"}));
    const std::vector<ScanEntry>& e = result.entries;
    EXPECT_EQ(e[0].kind, FileKind::Jpeg);
    EXPECT_EQ(e[0].size, jpegBytes.size() + 100);
    EXPECT_EQ(e[1].kind, FileKind::Bmp);
    EXPECT_EQ(e[2].kind, FileKind::Unreadable);
    EXPECT_EQ(e[2].systemMessage, std::strerror(ENOENT));
    EXPECT_EQ(e[3].kind, FileKind::NotAPicture);
    EXPECT_EQ(e[4].kind, FileKind::Empty);
    for (const ScanEntry& entry : e) {
        if (entry.kind != FileKind::Unreadable) {
            EXPECT_TRUE(entry.systemMessage.empty()) << entry.path;
        }
    }
}

TEST_F(ScanFolder, GoesIntoSubfoldersWhenAsked) {
    // Order is by the whole relative path, so the subfolder's file falls between "link.jpg" and
    // "texto.jpg" instead of after the root's own files.
    const ScanResult result = scanFolder(root(), {.includeSubfolders = true, .progress = {}, .cancel = {}});
    EXPECT_EQ(names(result), (std::vector<std::string>{"7891234001016.jpg", "SAB-250.bmp", "link.jpg",
                                                       "sub/110.jpg", "texto.jpg", "vazio.jpg"}));
    EXPECT_EQ(result.entries[3].kind, FileKind::Jpeg);
}

TEST_F(ScanFolder, ReportsProgressPerFileAndStopsWhenCancelled) {
    std::stop_source stop;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    // The stop is asked for from inside the second progress call, so exactly two entries remain
    // and no third call comes. The total is already 5 in the first call, which shows that files
    // are counted before they are sniffed.
    const ScanResult result = scanFolder(root(), {.includeSubfolders = false,
                                                  .progress =
                                                      [&](std::size_t done, std::size_t total) {
                                                          calls.emplace_back(done, total);
                                                          if (done == 2)
                                                              stop.request_stop();
                                                      },
                                                  .cancel = stop.get_token()});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(names(result), (std::vector<std::string>{"7891234001016.jpg", "SAB-250.bmp"}));
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 5}, {2, 5}}));
}

// A file swapped for a pipe or a device after the scan listed it is refused by every reader of the import, at
// once: none waits for a writer or reads without end.
TEST_F(ScanFolder, WhatIsNoRegularFileIsRefusedWhereverItIsRead) {
    const struct {
        const char* name;
        fs::path path;
        const char* why;
    } cases[] = {
        {"pipe holding a picture's start", pipe(), "não é um arquivo comum"},
        {"link to that pipe", root() / "7891003010041.jpg", "não é um arquivo comum"},
        {"link to a device", root() / "7891003010058.jpg", "não é um arquivo comum"},
        {"folder", root() / "pasta.jpg", std::strerror(EISDIR)},
    };
    // Both ways of reading are tried on each path: the sniff reports the reason in its result,
    // while readFileBytes throws.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SniffResult sniff = sniffPicture(c.path);
        // Read to its end, what is not a regular file may never end: nothing more is tried on it.
        ASSERT_EQ(sniff.kind, FileKind::Unreadable);
        EXPECT_EQ(sniff.systemMessage, c.why);
        EXPECT_THROW(quelmora::images::readFileBytes(c.path), quelmora::images::ImageError);
    }
}

TEST_F(ScanFolder, AFolderThatCannotBeListedRaises) {
    EXPECT_THROW(scanFolder(root() / "missing"), fs::filesystem_error);
}

TEST_F(ScanFolder, AFileThatCannotBeReadIsUnreadableWithTheSystemsText) {
    // A folder serves as a file that cannot be read even by root, so these two checks come before
    // the skip.
    EXPECT_EQ(sniffPicture(root() / "pasta.jpg").kind, FileKind::Unreadable);
    EXPECT_EQ(sniffPicture(root() / "pasta.jpg").systemMessage, std::strerror(EISDIR));
    if (runsAsRoot())
        GTEST_SKIP() << "permissions do not keep root from reading a file";
    const fs::path locked = root() / "trancado.jpg";
    writeFile(locked, jpegBytes);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const SniffResult sniff = sniffPicture(locked);
    EXPECT_EQ(sniff.kind, FileKind::Unreadable);
    EXPECT_EQ(sniff.systemMessage, std::strerror(EACCES));
}

TEST_F(ScanFolder, ASubfolderThatCannotBeListedIsAnUnreadableEntry) {
    if (runsAsRoot())
        GTEST_SKIP() << "permissions do not keep root from listing a folder";
    const fs::path locked = root() / "sub" / "fechada";
    // Written before the folder is locked, since nothing could be created in it afterwards.
    writeFile(locked / "101.jpg", jpegBytes);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const ScanResult result = scanFolder(root(), {.includeSubfolders = true, .progress = {}, .cancel = {}});
    // Done before the assertions, because a failing ASSERT leaves the test at once and would skip
    // it.
    chmod(locked.c_str(), 0700); // so that the folder can be removed
    // Index 4 follows from the order by path: three files of the root, then "sub/110.jpg", then
    // the locked folder. The at() raises an exception if the list is shorter.
    ASSERT_EQ(names(result).at(4), "sub/fechada");
    EXPECT_EQ(result.entries[4].kind, FileKind::Unreadable);
    EXPECT_EQ(result.entries[4].systemMessage, std::strerror(EACCES));
}

} // namespace
