#include "ShapedRelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelmora::testing {
namespace {

using Clock = std::chrono::steady_clock;

// How much one read takes from a socket: small enough that pacing is smooth at the link's rate.
constexpr std::size_t chunkBytes = 16 * 1024;
// How much a direction holds before it stops reading, as a link's buffers fill.
constexpr std::size_t heldLimit = 4 * 1024 * 1024;
// How often a switched-off direction looks whether it is on again.
constexpr int offPollMilliseconds = 5;

int connectToSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("the server's socket path is too long");
    std::copy(path.begin(), path.end(), address.sun_path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::vector<char>& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// One way of one connection: reads what its source sends and writes it to its destination when the link
// would have delivered it.
class ShapedRelay::Direction {
public:
    Direction(int source, int destination, const ShapedRelay& relay)
        : m_source(source)
        , m_destination(destination)
        , m_relay(relay) {}

    void run() {
        while (true) {
            std::array<pollfd, 2> waits{
                pollfd{m_relay.m_endPipe[0], POLLIN, 0},
                pollfd{m_sourceOpen && m_heldBytes < heldLimit ? m_source : -1, POLLIN, 0}};
            if (poll(waits.data(), waits.size(), timeoutMilliseconds()) < 0 || waits[0].revents != 0)
                return;
            if (waits[1].revents != 0)
                read();
            if (!deliverDue())
                return;
        }
    }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes; // empty: the source ended
    };

    int timeoutMilliseconds() const {
        if (m_held.empty())
            return -1;
        if (!m_relay.m_carrying)
            return offPollMilliseconds;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_held.front().due - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
    }

    void read() {
        std::vector<char> bytes(chunkBytes);
        const ssize_t n = recv(m_source, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        m_sourceOpen = n > 0;
        // The link sends the chunk once the ones before it are through, at its rate; it arrives a one-way
        // latency later.
        const auto sending = std::chrono::nanoseconds(static_cast<std::int64_t>(
            static_cast<double>(bytes.size()) * 8e9 / static_cast<double>(m_relay.m_shape.bitsPerSecond)));
        m_linkFreeAt = std::max(m_linkFreeAt, Clock::now()) + sending;
        m_heldBytes += bytes.size();
        m_held.push_back({m_linkFreeAt + m_relay.m_shape.oneWay(), std::move(bytes)});
    }

    // Writes the chunks that are due; false once this direction is over.
    bool deliverDue() {
        while (m_relay.m_carrying && !m_held.empty() && m_held.front().due <= Clock::now()) {
            Chunk chunk = std::move(m_held.front());
            m_held.pop_front();
            if (chunk.bytes.empty()) {
                shutdown(m_destination, SHUT_WR);
                return false;
            }
            m_heldBytes -= chunk.bytes.size();
            if (!sendAll(m_destination, chunk.bytes))
                return false;
        }
        return true;
    }

    const int m_source;
    const int m_destination;
    const ShapedRelay& m_relay;
    bool m_sourceOpen = true;
    std::deque<Chunk> m_held;
    std::size_t m_heldBytes = 0;
    Clock::time_point m_linkFreeAt{};
};

// One connection: the client's end, the server's end and a thread for each way.
struct ShapedRelay::Carried {
    Carried(int clientEnd, int serverEnd, const ShapedRelay& relay)
        : client(clientEnd)
        , server(serverEnd)
        , toServer(clientEnd, serverEnd, relay)
        , toClient(serverEnd, clientEnd, relay) {
        toServerThread = std::thread([this] { runAndCount(toServer); });
        toClientThread = std::thread([this] { runAndCount(toClient); });
    }
    ~Carried() {
        // Wakes a direction blocked in a write to a peer that does not read.
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
        toServerThread.join();
        toClientThread.join();
        close(client);
        close(server);
    }
    Carried(const Carried&) = delete;
    Carried& operator=(const Carried&) = delete;

    void runAndCount(Direction& direction) {
        direction.run();
        ++ended;
    }

    int client;
    int server;
    Direction toServer;
    Direction toClient;
    std::atomic<int> ended{0};
    std::thread toServerThread;
    std::thread toClientThread;
};

ShapedRelay::ShapedRelay(std::string socketPath, LinkShape shape)
    : m_socketPath(std::move(socketPath))
    , m_shape(shape) {
    if (pipe2(m_endPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the relay");
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, SOMAXCONN) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        throw std::runtime_error("the relay could not listen");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
}

ShapedRelay::~ShapedRelay() {
    const char end = 0;
    [[maybe_unused]] const ssize_t written = write(m_endPipe[1], &end, 1);
    m_acceptor.join();
    m_connections.clear();
    close(m_listener);
    close(m_endPipe[0]);
    close(m_endPipe[1]);
}

void ShapedRelay::setCarrying(bool carrying) {
    m_carrying = carrying;
}

void ShapedRelay::acceptConnections() {
    while (true) {
        std::array<pollfd, 2> waits{pollfd{m_endPipe[0], POLLIN, 0}, pollfd{m_listener, POLLIN, 0}};
        if (poll(waits.data(), waits.size(), -1) < 0 || waits[0].revents != 0)
            return;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = connectToSocket(m_socketPath);
        if (server < 0) {
            close(client);
            continue;
        }
        m_connections.remove_if([](const std::unique_ptr<Carried>& carried) { return carried->ended == 2; });
        m_connections.push_back(std::make_unique<Carried>(client, server, *this));
    }
}

} // namespace quelmora::testing
