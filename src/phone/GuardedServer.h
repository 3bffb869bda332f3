#pragma once

#include "phone/RequestLimits.h"

#include <httplib.h>
#include <memory>

namespace quelmora::phone {

// The HTTP library's server with a front of our own on each connection: every request is read through a
// ClientStream held to `limits`, over TLS when there is a context. A connection ends once a request goes
// past a limit, once a reply says "Connection: close", and after the library's count of requests per
// connection; the library's routing, parsing and replies are otherwise its own.
class GuardedServer : public httplib::Server {
public:
    // `tls` (may be null): the TLS context of an HTTPS service.
    GuardedServer(RequestLimits limits, std::shared_ptr<SSL_CTX> tls);

    // Stops listening: listen_after_bind() returns once the connections being served end. Unlike the
    // library's stop(), also when the listener has not begun yet, which would otherwise wait for connections
    // forever.
    void stopListening();

private:
    bool process_and_close_socket(socket_t sock) override;
    void serveRequests(class ClientStream& stream);

    const RequestLimits m_limits;
    const std::shared_ptr<SSL_CTX> m_tls;
};

} // namespace quelmora::phone
