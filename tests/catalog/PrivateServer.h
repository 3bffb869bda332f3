#pragma once

#include <string>

namespace quelmora::catalog::testing {

// A MariaDB server of the test's own, made with the project's scripts/dbserver in a temporary folder, for a
// test that must restart a server while the shared one serves the other tests. Its root password is made the
// one the shared server's option file gives, since the client reads its option files once per process. It
// listens only on its socket: connections reach it through a relay (PausableRelay).
class PrivateServer {
public:
    PrivateServer();
    // Stops the server and removes its folder.
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    void restart();
    const std::string& socketPath() const noexcept { return m_socket; }

private:
    void run(const char* command) const;
    void adoptPassword(const std::string& password) const;

    std::string m_folder;
    std::string m_socket;
};

} // namespace quelmora::catalog::testing
