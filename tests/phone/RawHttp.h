#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace quelmora::test {

// A reply as it came over the wire.
struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lowercase
    std::string body;
};

// A TCP connection to the service, on loopback unless an IPv4 address is given, written to and read from byte
// for byte, so that a test sends exactly the request it means, hostile ones included.
class RawConnection {
public:
    explicit RawConnection(int port, std::chrono::milliseconds patience = std::chrono::seconds(4))
        : RawConnection("127.0.0.1", port, patience) {}
    // Throws when nothing listens there.
    RawConnection(const std::string& ipv4, int port,
                  std::chrono::milliseconds patience = std::chrono::seconds(4)) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
        timeval timeout{static_cast<time_t>(seconds.count()),
                        static_cast<suseconds_t>((patience - seconds).count() * 1000)};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1)
            throw std::runtime_error("not an IPv4 address: " + ipv4);
        if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the service");
    }
    ~RawConnection() { close(m_socket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void send(const std::string& bytes) {
        if (!trySend(bytes))
            throw std::runtime_error("cannot send to the service");
    }

    // Tells the service that nothing more comes, as a client that stops sending does.
    void endSending() { shutdown(m_socket, SHUT_WR); }

    // Sends `bytes`; false when the service no longer takes them (it ended the connection, or stopped reading
    // for longer than the patience).
    bool trySend(const std::string& bytes) {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Whether the service has ended the connection, without waiting.
    bool isEndedNow() {
        char byte = 0;
        const ssize_t count = recv(m_socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Whether the service ends the connection (a reply before the end aside) within the patience.
    bool endsWithinPatience() {
        char buffer[4096];
        while (true) {
            const ssize_t count = recv(m_socket, buffer, sizeof buffer, 0);
            if (count == 0 || (count < 0 && errno == ECONNRESET))
                return true;
            if (count < 0)
                return false;
        }
    }

    // Reads one reply: its headers and a body of Content-Length bytes. Throws when nothing complete comes
    // within the patience.
    RawReply receive() {
        std::string bytes;
        std::size_t headersEnd = std::string::npos;
        while ((headersEnd = bytes.find("\r\n\r\n")) == std::string::npos)
            readMore(bytes);
        RawReply reply;
        const std::string head = bytes.substr(0, headersEnd);
        reply.status = std::stoi(head.substr(head.find(' ') + 1, 3));
        for (std::size_t line = head.find("\r\n"); line != std::string::npos;) {
            const std::size_t next = head.find("\r\n", line + 2);
            const std::string field =
                head.substr(line + 2, next == std::string::npos ? next : next - line - 2);
            const std::size_t colon = field.find(':');
            std::string name = field.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
            line = next;
        }
        const std::size_t length =
            reply.headers.contains("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
        while (bytes.size() < headersEnd + 4 + length)
            readMore(bytes);
        reply.body = bytes.substr(headersEnd + 4, length);
        return reply;
    }

private:
    void readMore(std::string& bytes) {
        char buffer[4096];
        const ssize_t count = recv(m_socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            throw std::runtime_error("no complete reply from the service");
        bytes.append(buffer, static_cast<std::size_t>(count));
    }

    int m_socket = -1;
};

// Sends `request` on a connection of its own and reads the reply.
inline RawReply sendAndReceive(int port, const std::string& request) {
    RawConnection connection(port);
    connection.send(request);
    return connection.receive();
}

} // namespace quelmora::test
