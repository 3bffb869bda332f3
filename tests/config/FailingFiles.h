#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace quelmora::config::test {

// Files that exist and are no folders, yet fail when used, whatever the rights of the user: the tests run as
// root, for whom permission bits stop nothing.

// Opening it succeeds for the process itself, but reading from its start fails with EIO: it is the process's
// own memory, and the page at address 0 is never mapped.
inline const std::filesystem::path unreadableFile = "/proc/self/mem";

// A Unix socket bound at a path: the path exists, and opening it fails with ENXIO.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path)
        : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        if (m_socket < 0 || name.size() >= sizeof address.sun_path)
            throw std::system_error(errno, std::generic_category(), "socket");
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::system_error(errno, std::generic_category(), "bind");
    }
    ~BoundSocket() { ::close(m_socket); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int m_socket;
};

} // namespace quelmora::config::test
