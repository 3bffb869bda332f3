/*
 * Runs each accepted connection through a ClientStream: handshake, then requests one after
 * another, then the close. The listening socket svr_sock_ doubles as the sign to stop, which
 * serveRequests() reads before each request.
 */
#include "phone/GuardedServer.h"

#include "phone/ClientStream.h"

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmora::phone {

GuardedServer::GuardedServer(RequestLimits limits, std::shared_ptr<SSL_CTX> tls)
    : m_limits(limits)
    , m_tls(std::move(tls)) {}

void GuardedServer::stopListening() {
    // The exchange hands the socket to one caller only, so a second call finds INVALID_SOCKET and
    // does not close a descriptor number that may be in use again.
    const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
    if (listening != INVALID_SOCKET) {
        shutdown(listening, SHUT_RDWR);
        close(listening);
    }
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    {
        ClientStream stream(sock, m_tls ? SSL_new(m_tls.get()) : nullptr, m_limits);
        if (stream.handshake())
            serveRequests(stream);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return true;
}

void GuardedServer::serveRequests(ClientStream& stream) {
    for (std::size_t served = 0; served < keep_alive_max_count_ && svr_sock_ != INVALID_SOCKET; ++served) {
        if (!stream.awaitRequest())
            return;
        const bool isLast = served + 1 == keep_alive_max_count_;
        bool closed = false;
        if (!process_request(stream, isLast, closed, nullptr) || closed || stream.isOverLimit() ||
            stream.replySaidClose())
            return;
    }
}

} // namespace quelmora::phone
