/*
 * Keeps one secret key per data folder and uses it to seal report lines. reportKeyIn reads the key
 * file or, when there is none, has makeKey create it. lineSeal and isSealed then work on that key
 * alone, without touching the disk. A seal can be checked only with the key that made it, so a
 * damaged key file raises an error and is not replaced by a new key.
 */
#include "import/ReportSeal.h"

#include "import/OpenFile.h"
#include "import/PrivateFiles.h"
#include "import/ReportPlace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view keyFileName = "chave-dos-relatorios";

std::runtime_error keyError(const fs::path& file, const std::string& why) {
    return std::runtime_error("a chave que assina os relatórios (" + file.string() + ") " + why);
}

// The key of `file`, or nothing when there is no such file yet.
std::optional<ReportKey> readKey(const fs::path& file) {
    // O_NONBLOCK keeps the open from waiting when a named pipe stands in the key's place; the
    // S_ISREG check below then refuses it. O_NOFOLLOW makes a symbolic link fail to open.
    const OpenFile opened(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (opened.get() < 0) {
        // Only a missing file means that no key was made yet. Other errors, such as denied access,
        // must not lead to a new key.
        if (errno == ENOENT)
            return std::nullopt;
        throw keyError(file, "não pôde ser lida: " + std::string(std::strerror(errno)));
    }
    ReportKey key{};
    struct stat status {};
    // The size must be exactly the key's 32 bytes: a shorter or longer file counts as damaged, as
    // does a short read.
    const bool whole = ::fstat(opened.get(), &status) == 0 && S_ISREG(status.st_mode) &&
                       status.st_size == static_cast<off_t>(key.size()) &&
                       ::read(opened.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size());
    if (!whole)
        throw keyError(file, "está danificada");
    return key;
}

// A new key in `file`, unless another run made one first: then that one.
ReportKey makeKey(const fs::path& file) {
    ReportKey key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        throw keyError(file, "não pôde ser gerada");
    // Written whole under a name of its own, then linked in place, so that no run reads half a key.
    const fs::path draft = file.parent_path() / (std::string(keyFileName) + "." + std::to_string(::getpid()));
    try {
        // Replace lets a draft left behind by an earlier process with the same id be written over.
        writePrivateFile(draft, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()),
                         FileCreation::Replace, "");
    } catch (const std::system_error& e) {
        throw keyError(file, std::string("não pôde ser gravada: ") + e.code().message());
    }
    // link fails with EEXIST where rename would overwrite, so the first key in place stands. Its
    // errno is saved before unlink can change it.
    const int linked = ::link(draft.c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(draft.c_str());
    // Another run was first: the key drawn here is dropped for the one on disk. If that file has
    // gone again, the link's error is thrown below.
    if (linked == EEXIST) {
        if (const std::optional<ReportKey> other = readKey(file))
            return *other;
    }
    if (linked != 0)
        throw keyError(file, "não pôde ser gravada: " + std::string(std::strerror(linked)));
    return key;
}

// Each cell is preceded by its length in bytes, so cell borders count: "ab", "c" becomes "2:ab1:c"
// while "a", "bc" becomes "1:a2:bc".
void addCells(std::string& message, const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        message += std::to_string(cell.size());
        message += ':';
        message += cell;
    }
    message += '\n';
}

} // namespace

ReportKey reportKeyIn(const fs::path& dataFolder) {
    makePrivateFolder(dataFolder);
    const fs::path file = dataFolder / keyFileName;
    if (const std::optional<ReportKey> key = readKey(file))
        return *key;
    return makeKey(file);
}

ReportKey userReportKey() {
    return reportKeyIn(userDataFolder());
}

std::string lineSeal(const ReportKey& key, const std::vector<std::string>& header,
                     const std::vector<std::string>& cells) {
    std::string message;
    // The header goes in first, which ties the values to their columns: the same cells under
    // renamed or reordered columns get another seal.
    addCells(message, header);
    addCells(message, cells);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &length);
    std::string hex;
    hex.reserve(2 * static_cast<std::size_t>(length));
    constexpr std::string_view digits = "0123456789abcdef";
    // The high four bits come first, so the byte 0x3f becomes "3f"; the 32 bytes of SHA-256 give
    // 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return hex;
}

bool isSealed(const ReportKey& key, const std::vector<std::string>& header,
              const std::vector<std::string>& cells, std::string_view seal) {
    const std::string expected = lineSeal(key, header, cells);
    // The sizes are compared first because CRYPTO_memcmp reads that many bytes from both sides.
    return seal.size() == expected.size() && CRYPTO_memcmp(seal.data(), expected.data(), seal.size()) == 0;
}

} // namespace quelmora::import
