#pragma once

#include "phone/RequestLimits.h"

#include <array>
#include <chrono>
#include <httplib.h>
#include <string>

namespace quelmora::phone {

// One client's connection as the HTTP library reads and writes it, plain or over TLS, held to the service's
// RequestLimits: the library itself reads a request's line and headers without a bound in length or time,
// so this stream ends a request whose head grows past RequestLimits::headBytes or takes longer than
// RequestLimits::headTime, and any read or write that waits longer than RequestLimits::idleTime. The socket
// is made non-blocking and waited on with poll(), so that no deadline depends on the peer.
class ClientStream : public httplib::Stream {
public:
    // `tls` (may be null) is a TLS session on `socket` whose handshake has not been made; the stream owns it.
    ClientStream(int socket, SSL* tls, RequestLimits limits);
    ~ClientStream() override;
    ClientStream(const ClientStream&) = delete;
    ClientStream& operator=(const ClientStream&) = delete;

    // Makes the TLS handshake within the head's time; true at once for a plain connection.
    bool handshake();
    // Waits the idle time at most for the first byte of the next request, and starts counting its head and
    // its time from it. False when none comes or the client ended the connection.
    bool awaitRequest();
    // Whether the request went past a limit: the connection is to end whatever the library decided.
    bool isOverLimit() const noexcept { return m_overLimit; }
    // Whether the reply to the request said "Connection: close", which HTTP makes the server's promise to end
    // the connection after it: the library would wait for another request instead.
    bool replySaidClose() const noexcept { return m_replySaidClose; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

private:
    using Clock = std::chrono::steady_clock;

    // Reads what has come into the buffer, waiting until `deadline` at most; false on the end, an error or
    // the deadline.
    bool fill(Clock::time_point deadline);
    // Waits for `events` on the socket until `deadline`; false when it passes.
    bool waitFor(short events, Clock::time_point deadline) const;
    // The deadline of the next read: the idle time from now, and never past the head's or the request's.
    Clock::time_point readDeadline() const;
    // Counts `bytes` handed to the library against the head, until the blank line that ends it.
    void countHead(const char* bytes, std::size_t size);
    void noteReplyHead(const char* bytes, std::size_t size);

    int m_socket;
    SSL* m_tls;
    RequestLimits m_limits;
    std::array<char, 16384> m_buffer{};
    std::size_t m_bufferStart = 0;
    std::size_t m_bufferEnd = 0;
    bool m_inHead = false;
    std::size_t m_headSize = 0;
    std::size_t m_headEndMatched = 0; // how much of "\r\n\r\n" the last bytes of the head are
    Clock::time_point m_headDeadline;
    Clock::time_point m_requestDeadline;
    bool m_overLimit = false;
    std::string m_replyHead; // the reply's status line and headers as written, until they end
    bool m_replyHeadEnded = false;
    bool m_replySaidClose = false;
};

} // namespace quelmora::phone
