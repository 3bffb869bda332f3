#include "images/RegularFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmora::images {

OpenedFile openRegularFile(const std::filesystem::path& path) {
    OpenedFile opened;
    // O_NONBLOCK makes opening a pipe return at once; it stays on, so that the odd file that could block a
    // read (a kernel log, a device behind a link) fails with EAGAIN instead. Disk files ignore it.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        opened.error = std::strerror(errno);
        return opened;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        close(descriptor);
        opened.error = S_ISDIR(status.st_mode) ? std::strerror(EISDIR)
                       : status.st_mode != 0   ? std::string("não é um arquivo comum")
                                               : std::strerror(error);
        return opened;
    }
    opened.stream.reset(fdopen(descriptor, "rb"));
    if (!opened.stream) {
        opened.error = std::strerror(errno);
        close(descriptor);
        return opened;
    }
    opened.size = static_cast<std::uintmax_t>(status.st_size);
    return opened;
}

bool readRest(std::FILE* stream, std::uintmax_t expectedSize, std::vector<std::uint8_t>& bytes) {
    // Room for the whole file at once: a photo of megabytes would otherwise be copied each time it grows.
    bytes.reserve(bytes.size() + static_cast<std::size_t>(expectedSize));
    std::array<std::uint8_t, 1 << 16> chunk;
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), stream)) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    return !std::ferror(stream);
}

} // namespace quelmora::images
