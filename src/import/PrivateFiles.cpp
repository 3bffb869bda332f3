/*
 * Creates folders and writes files whose permission bits admit their owner alone. The mode is set
 * again after each creation, because the umask can take bits from the one asked for.
 * makePrivateFolder first tries makeNewPrivateFolder and only checks and tightens what stands
 * there when the name is taken. A failed system call becomes an exception carrying its errno
 * value.
 */
#include "import/PrivateFiles.h"

#include "import/OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;

[[noreturn]] void raiseFolderError(const fs::path& folder, int error) {
    throw fs::filesystem_error("não foi possível criar a pasta", folder,
                               std::error_code(error, std::generic_category()));
}

} // namespace

bool makeNewPrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), privateFolderMode) != 0) {
        if (errno == EEXIST)
            return false;
        raiseFolderError(folder, errno);
    }
    // The umask may have taken bits from the mode mkdir was given.
    if (::chmod(folder.c_str(), privateFolderMode) != 0)
        raiseFolderError(folder, errno);
    return true;
}

void makePrivateFolder(const fs::path& folder) {
    // A bare name has an empty parent path and skips this step. Missing parents get the default
    // mode, not 0700.
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path());
    if (makeNewPrivateFolder(folder))
        return;
    // lstat does not follow a symbolic link, so a link to a folder fails with ENOTDIR instead of
    // having its target's mode changed.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        raiseFolderError(folder, errno);
    if (!S_ISDIR(status.st_mode))
        raiseFolderError(folder, ENOTDIR);
    // A folder made before its files were kept private.
    if ((status.st_mode & 07777) != privateFolderMode && ::chmod(folder.c_str(), privateFolderMode) != 0)
        raiseFolderError(folder, errno);
}

void writePrivateFile(const fs::path& file, std::string_view bytes, FileCreation creation,
                      const std::string& failure) {
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (creation == FileCreation::New ? O_EXCL : O_TRUNC);
    OpenFile opened(::open(file.c_str(), flags, privateFileMode));
    const auto fail = [&](int error) { throw std::system_error(error, std::generic_category(), failure); };
    if (opened.get() < 0)
        fail(errno);
    // A file replaced keeps its old mode, and a new one loses what the umask takes.
    if (::fchmod(opened.get(), privateFileMode) != 0)
        fail(errno);
    // write may take fewer bytes than offered, so the view advances by what was taken; after EINTR
    // the same bytes are offered again.
    while (!bytes.empty()) {
        const ssize_t written = ::write(opened.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only on closing, so this result counts too.
    if (const int error = opened.close())
        fail(error);
}

} // namespace quelmora::import
