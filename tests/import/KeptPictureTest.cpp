/*
 * Checks that text handed to keepPicture lands in a folder under a name built from the product
 * number, and that keptPictureText gives back exactly that text. Each test works in its own
 * ImportFolder, writing real files there and reading them through the two functions. The last test
 * plants files, links and a pipe by hand beside a kept picture and expects keptPictureText to
 * throw KeptPictureRefused for each.
 */
#include "import/KeptPicture.h"

#include "images/Base64.h"
#include "import/ImportFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmora;
using namespace quelmora::import;
namespace fs = std::filesystem;

namespace {

std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return images::EncodeBase64(bytes);
}

constexpr std::uint64_t noLimit = std::numeric_limits<std::uint64_t>::max();

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type but keeps the setuid, setgid and sticky bits, so an unexpected one also fails the
// comparison.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for the life of the object.
class Umask {
public:
    // umask returns the previous mask as it sets the new one, so one call both saves and replaces
    // it. The mask belongs to the whole process, hence the restore in the destructor.
    explicit Umask(mode_t mask)
        : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

TEST(KeptPicture, APictureIsKeptAsItsFileAndAnyOtherTextAsItIsAndBothComeBackByteForByte) {
    test::ImportFolder folder;
    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(QImage(300, 200, QImage::Format_RGB32), 90);
    std::string otherBreaks = textOf(jpeg);
    // Erasing the CR leaves the LF at the same index, so the search can go on from there.
    for (std::size_t at = otherBreaks.find("\r\n"); at != std::string::npos;
         at = otherBreaks.find("\r\n", at))
        otherBreaks.erase(at, 1); // LF only, as another program may have written it
    // The cases share one folder, so their order decides the names. Numbering runs per extension:
    // 7.jpg does not stop 7.txt, but the second text becomes 7-2.txt. The LF-only text stays .txt
    // because encoding its picture again would give CRLF breaks, not the same bytes.
    const struct {
        std::string text;
        std::string fileName;
    } cases[] = {
        {textOf(jpeg), "7.jpg"},   {textOf(seed::encodeBmp(QImage(4, 4, QImage::Format_RGB32))), "7.bmp"},
        {otherBreaks, "7.txt"},    {"texto que não é imagem", "7-2.txt"},
        {textOf(jpeg), "7-2.jpg"}, // a second picture of the product takes the next free name
    };
    for (const auto& c : cases) {
        const std::filesystem::path kept = keepPicture(folder.path() / "anteriores", 7, c.text);
        EXPECT_EQ(kept.filename(), c.fileName);
        EXPECT_EQ(keptPictureText(folder.path() / "anteriores", kept, noLimit), c.text) << c.fileName;
    }
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "anteriores" / "7.jpg"), jpeg.size())
        << "the picture file people can open";
}

TEST(KeptPicture, FolderAndFilesAreTheUsersAloneWhateverTheUmask) {
    test::ImportFolder folder;
    // With mask 0 the system removes no permission bits, so 0700 and 0600 must come from
    // keepPicture itself.
    const Umask permissive(0);
    const fs::path kept = keepPicture(folder.path() / "r-anteriores", 7, "texto");
    EXPECT_EQ(modeOf(folder.path() / "r-anteriores"), 0700u);
    EXPECT_EQ(modeOf(kept), 0600u);
}

TEST(KeptPicture, UndoReadsOnlyWhatTheImportCouldHaveKeptInTheReportsOwnFolder) {
    test::ImportFolder folder;
    const fs::path own = folder.path() / "lote-anteriores";
    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(QImage(40, 30, QImage::Format_RGB32), 90);
    const fs::path picture = keepPicture(own, 7, textOf(jpeg));
    fs::create_directories(folder.path() / "outro-anteriores");
    std::ofstream(folder.path() / "outro-anteriores" / "7.txt") << "segredo";
    std::ofstream(own / "8.jpg") << "não é JPEG";
    // The explicit length 3 keeps the NUL and the b; without it the string would end after the a.
    std::ofstream(own / "9.txt", std::ios::binary) << std::string("a\0b", 3);
    // Opening a pipe for plain reading blocks until a writer appears, so a reader that skipped the
    // file type check could hang here.
    ASSERT_EQ(::mkfifo((own / "fila.txt").c_str(), 0600), 0);
    fs::create_symlink("/etc/passwd", own / "senhas.txt");
    fs::create_symlink("/dev/zero", own / "zero.txt");
    fs::create_symlink(folder.path() / "outro-anteriores", folder.path() / "ligada-anteriores");

    // The limit counts Base64 characters, not file bytes: one below the encoded length is refused,
    // though the JPEG file itself is smaller than that.
    const struct {
        fs::path folder;
        fs::path file;
        std::uint64_t limit;
        std::string why;
    } refused[] = {
        {own, own / ".." / ".." / ".." / ".." / "etc" / "passwd", noLimit, "não está na pasta"},
        {own, folder.path() / "outro-anteriores" / "7.txt", noLimit, "não está na pasta"},
        {own, own / "senhas.txt", noLimit, "é um link simbólico"},
        {own, own / "zero.txt", noLimit, "é um link simbólico"},
        {own, own / "fila.txt", noLimit, "não é um arquivo comum"},
        {own, own / "8.jpg", noLimit, "não é a imagem jpg"},
        {own, own / "9.txt", noLimit, "não é texto de imagem"},
        {own, picture, images::encodedLength(jpeg.size()) - 1, "é maior do que o servidor aceita"},
        {folder.path() / "ligada-anteriores", folder.path() / "ligada-anteriores" / "7.txt", noLimit,
         "link simbólico"},
    };
    for (const auto& c : refused) {
        try {
            keptPictureText(c.folder, c.file, c.limit);
            ADD_FAILURE() << c.file << " was read";
        } catch (const KeptPictureRefused& e) {
            // Matching part of the message proves the refusal came from the intended check and not
            // from another one that happened to fail first.
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(keptPictureText(own, picture, images::encodedLength(jpeg.size())), textOf(jpeg))
        << "a picture that just fits the server's packet";
}

} // namespace
