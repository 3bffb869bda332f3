/*
 * Moves bytes between one client's socket and the HTTP library under deadlines, with or without
 * TLS. handshake() comes first, then awaitRequest() before each request, which resets the counters
 * and deadlines that the following reads and writes share. read() serves bytes from one buffer,
 * which fill() loads once it is empty, and countHead() follows them up to the blank line. write()
 * sends the reply while noteReplyHead() collects its head. Both directions try the call first and
 * go to waitFor() only when it cannot proceed. Once a read fails, m_overLimit stays set and later
 * reads fail at once.
 */
#include "phone/ClientStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

namespace quelmora::phone {
namespace {

constexpr std::string_view headEnd = "\r\n\r\n";
// Lower case because it is sought in a lowered copy of the head. The line breaks at both ends make
// it match a whole header line, not a part of a longer name or value.
constexpr std::string_view closingHeader = "\r\nconnection: close\r\n";
// A reply's head longer than this is not looked at for "Connection: close"; the service writes short ones.
constexpr std::size_t longestReplyHead = 8192;

// An address that is neither IPv4 nor IPv6 leaves `ip` empty and `port` as it was.
void ipAndPort(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// What a TLS call that returned `result` asks for: to wait for `events`, or nothing (0) when it failed.
short tlsWait(SSL* tls, int result) {
    switch (SSL_get_error(tls, result)) {
    case SSL_ERROR_WANT_READ:
        return POLLIN;
    case SSL_ERROR_WANT_WRITE:
        return POLLOUT;
    default:
        // OpenSSL keeps its error queue per thread, and SSL_get_error() looks at it. An entry left
        // here could make a later call on this thread, even for another connection, look failed.
        ERR_clear_error();
        return 0;
    }
}

} // namespace

ClientStream::ClientStream(int socket, SSL* tls, RequestLimits limits)
    : m_socket(socket)
    , m_tls(tls)
    , m_limits(limits) {
    // The other flags are read first and kept. On a blocking socket, recv() or send() could sleep
    // past a deadline that only waitFor() watches.
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    if (m_tls)
        SSL_set_fd(m_tls, m_socket);
}

ClientStream::~ClientStream() {
    if (m_tls) {
        // One attempt at telling the client the session ends; a client that does not read it is not waited
        // for.
        SSL_shutdown(m_tls);
        ERR_clear_error();
        // SSL_set_fd() leaves the descriptor open when the session is freed, so closing the socket
        // stays with the caller, after this destructor.
        SSL_free(m_tls);
    }
}

bool ClientStream::handshake() {
    if (!m_tls)
        return true;
    // One deadline covers all the rounds of the handshake, so a client that sends it piece by
    // piece gains no time.
    const Clock::time_point deadline = Clock::now() + m_limits.headTime;
    while (true) {
        const int result = SSL_accept(m_tls);
        if (result == 1)
            return true;
        const short events = tlsWait(m_tls, result);
        if (events == 0 || !waitFor(events, deadline))
            return false;
    }
}

bool ClientStream::awaitRequest() {
    // Bytes left in the buffer, such as a second request sent together with the first, count as
    // the first byte and need no wait.
    if (m_bufferStart == m_bufferEnd && !fill(Clock::now() + m_limits.idleTime))
        return false;
    const Clock::time_point now = Clock::now();
    // Both deadlines start once a byte is there, so the idle time before the request is not taken
    // from them. m_overLimit is not reset, as it ends the connection and not just the request.
    m_headDeadline = now + m_limits.headTime;
    m_requestDeadline = now + m_limits.requestTime;
    m_inHead = true;
    m_headSize = 0;
    m_headEndMatched = 0;
    m_replyHead.clear();
    m_replyHeadEnded = false;
    m_replySaidClose = false;
    return true;
}

bool ClientStream::is_readable() const {
    // poll() sees only what is still in the socket. Bytes already in the buffer or decrypted
    // inside the TLS session have left it, and waiting for them there could last until the
    // deadline.
    return m_bufferStart != m_bufferEnd || (m_tls && SSL_pending(m_tls) > 0) ||
           waitFor(POLLIN, readDeadline());
}

bool ClientStream::is_writable() const {
    return waitFor(POLLOUT, Clock::now() + m_limits.idleTime);
}

ssize_t ClientStream::read(char* ptr, size_t size) {
    if (m_overLimit)
        return -1;
    if (m_bufferStart == m_bufferEnd && !fill(readDeadline())) {
        // A request cut short or stalled: nothing more of this connection is read.
        m_overLimit = true;
        return -1;
    }
    std::size_t count = std::min(size, m_bufferEnd - m_bufferStart);
    if (m_inHead) {
        // Reached only while the blank line has not come, so a head of exactly headBytes bytes
        // still passes and one that needs another byte does not.
        if (m_headSize == m_limits.headBytes) {
            m_overLimit = true;
            return -1;
        }
        // With a limit of 8000 and 7900 bytes counted, at most 100 are handed over, even if the
        // buffer holds more. The rest stays for the next read, which then finds the limit reached
        // or the head ended.
        count = std::min(count, m_limits.headBytes - m_headSize);
        countHead(m_buffer.data() + m_bufferStart, count);
    }
    std::memcpy(ptr, m_buffer.data() + m_bufferStart, count);
    m_bufferStart += count;
    return static_cast<ssize_t>(count);
}

ssize_t ClientStream::write(const char* ptr, size_t size) {
    noteReplyHead(ptr, size);
    // Set once for the whole call: a client that takes the reply in small pieces does not extend
    // it.
    const Clock::time_point deadline = Clock::now() + m_limits.idleTime;
    std::size_t written = 0;
    while (written < size) {
        ssize_t result = 0;
        short events = POLLOUT;
        if (m_tls) {
            const int tlsResult = SSL_write(m_tls, ptr + written, static_cast<int>(size - written));
            result = tlsResult;
            // TLS may need to read before it can write, so the event to wait for comes from the
            // session. `written` does not move, so the retry passes the same bytes, as OpenSSL
            // requires.
            if (tlsResult <= 0)
                events = tlsWait(m_tls, tlsResult);
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // would by default end the whole process.
            result = ::send(m_socket, ptr + written, size - written, MSG_NOSIGNAL);
            if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                events = 0;
        }
        if (result > 0)
            written += static_cast<std::size_t>(result);
        else if (events == 0 || !waitFor(events, deadline))
            return -1;
    }
    return static_cast<ssize_t>(written);
}

void ClientStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // When the system cannot tell the address, both outputs keep the values the caller gave them.
    if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

void ClientStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

// Drops whatever the buffer holds, so it is called only when m_bufferStart has reached
// m_bufferEnd. Reading comes before waiting, since a TLS session may hold bytes that poll() does
// not show.
bool ClientStream::fill(Clock::time_point deadline) {
    m_bufferStart = 0;
    m_bufferEnd = 0;
    while (true) {
        ssize_t result = 0;
        short events = POLLIN;
        if (m_tls) {
            const int tlsResult = SSL_read(m_tls, m_buffer.data(), static_cast<int>(m_buffer.size()));
            result = tlsResult;
            if (tlsResult <= 0)
                events = tlsWait(m_tls, tlsResult);
        } else {
            result = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
            // Zero from recv() means the client ended its side. An interrupted or empty read keeps
            // POLLIN and is tried again after the wait.
            if (result == 0 || (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                events = 0;
        }
        if (result > 0) {
            m_bufferEnd = static_cast<std::size_t>(result);
            return true;
        }
        if (events == 0 || !waitFor(events, deadline))
            return false;
    }
}

bool ClientStream::waitFor(short events, Clock::time_point deadline) const {
    while (true) {
        // Worked out anew on each round, so that a signal interrupting poll() does not restart the
        // wait. Less than a whole millisecond rounds to zero and counts as passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{m_socket, events, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        // An error or hang-up on the socket also makes poll() return a positive count; the read or
        // write that follows then reports it.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

ClientStream::Clock::time_point ClientStream::readDeadline() const {
    const Clock::time_point idleEnd = Clock::now() + m_limits.idleTime;
    // With 10 seconds of idle time but 3 left for the head, the next read waits 3.
    return std::min(idleEnd, m_inHead ? m_headDeadline : m_requestDeadline);
}

void ClientStream::countHead(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && m_inHead; ++i) {
        ++m_headSize;
        if (bytes[i] == headEnd[m_headEndMatched])
            ++m_headEndMatched;
        else
            m_headEndMatched = bytes[i] == headEnd[0] ? 1 : 0;
        m_inHead = m_headEndMatched < headEnd.size();
    }
}

void ClientStream::noteReplyHead(const char* bytes, std::size_t size) {
    if (m_replyHeadEnded)
        return;
    // The inner min keeps the subtraction from going below zero. With 8000 bytes kept and 500
    // written, 192 are added.
    m_replyHead.append(bytes,
                       std::min(size, longestReplyHead - std::min(longestReplyHead, m_replyHead.size())));
    // The whole kept text is searched, since the blank line may be split between two writes.
    const std::size_t end = m_replyHead.find(headEnd);
    if (end == std::string::npos && m_replyHead.size() < longestReplyHead)
        return;
    m_replyHeadEnded = true;
    // Two bytes past `end` keep the line break of the last header, which closingHeader needs when
    // "Connection: close" comes last. A head cut at longestReplyHead is searched as far as it was
    // kept.
    std::string lowered = m_replyHead.substr(0, end == std::string::npos ? end : end + 2);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_replySaidClose = lowered.find(closingHeader) != std::string::npos;
}

} // namespace quelmora::phone
