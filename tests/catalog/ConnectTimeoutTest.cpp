// The connect time-out bounds finding the server's address too. Runs under stalled-resolver.sh, whose only
// name server is 10.77.0.53: this program listens there and never answers, as a name server that has gone
// quiet does. The resolver alone would wait 15 s (5 s, three times) and then report an unknown host.
#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"

#include <arpa/inet.h>
#include <errmsg.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace quelmora::catalog;

namespace {

// A UDP socket on the name server's address that takes every query and answers none.
class SilentNameServer {
public:
    SilentNameServer()
        : m_socket(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        inet_pton(AF_INET, "10.77.0.53", &address.sin_addr);
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot listen at 10.77.0.53:53: run under stalled-resolver.sh");
    }
    ~SilentNameServer() { close(m_socket); }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

private:
    int m_socket;
};

TEST(ConnectTimeout, BoundsTheWaitForANameServerThatDoesNotAnswer) {
    const SilentNameServer nameServer;
    ConnectionSettings settings;
    settings.server = "db.loja.example";
    settings.connectTimeout = std::chrono::seconds(2);
    Connection connection(settings);
    try {
        connection.connect();
        FAIL() << "connected to a server whose address nobody gave";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "Can't connect to server on 'db.loja.example' (no answer in 2 s)");
        EXPECT_EQ(error.code(), static_cast<unsigned>(CR_CONN_HOST_ERROR));
    }
    EXPECT_FALSE(connection.isConnected());
}

} // namespace
