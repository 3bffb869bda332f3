#include "phone/PhoneService.h"

#include "phone/BarcodeRoute.h"
#include "phone/GuardedServer.h"
#include "phone/ListenError.h"
#include "phone/PageFiles.h"
#include "phone/Replies.h"
#include "phone/Secrets.h"
#include "phone/ServiceCertificate.h"
#include "phone/ServiceThreads.h"
#include "phone/SessionCookie.h"

#include <arpa/inet.h>
#include <atomic>
#include <httplib.h>
#include <limits>
#include <malloc.h>
#include <sys/socket.h>

namespace quelmora::phone {
namespace {

constexpr std::string_view formTokenHeader = "X-Quelmora-Token";
constexpr std::string_view pairingPath = "/parear/";
// The largest body the library reads at all: a photo within the largest packet limit a server may have (1
// GiB); each route bounds its own body before it is read (largestBodyFor).
constexpr std::size_t largestAnyBody = (std::size_t{1} << 30) + std::size_t{64} * 1024;
constexpr int largeBufferBytes = 1 << 20;
constexpr int defaultHttpPort = 80;
constexpr int defaultHttpsPort = 443;

std::shared_ptr<SSL_CTX> tlsContextOf(const PhoneService::Options& options) {
    if (!options.httpsCertificateFolder)
        return nullptr;
    return serverTlsContext(serviceCertificateIn(*options.httpsCertificateFolder));
}

std::optional<std::uint64_t> declaredBodySize(const httplib::Request& request) {
    if (!request.has_header("Content-Length"))
        return std::nullopt;
    try {
        return std::stoull(request.get_header_value("Content-Length"));
    } catch (const std::exception&) {
        return std::numeric_limits<std::uint64_t>::max();
    }
}

// A refusal before the route, which asks the client to end the connection: a body it announced is never
// read, and whatever it still sends could only be refused as a malformed request.
void refuse(httplib::Response& response, int status, std::string_view message) {
    replyError(response, status, message);
    response.set_header("Connection", "close");
}

// The page that asks to scan the QR code again, for a browser that opens an address without a session.
void askToPairAgain(httplib::Response& response, int status) {
    response.status = status;
    response.set_content(pageFile("parear.html"), htmlContentType);
}

bool isIpv4(std::string_view text) {
    in_addr parsed{};
    return inet_pton(AF_INET, std::string(text).c_str(), &parsed) == 1;
}

} // namespace

PhoneService::PhoneService(Options options)
    : m_options(std::move(options))
    , m_sessions(m_options.clock)
    , m_failures(m_options.clock)
    , m_server(std::make_unique<GuardedServer>(m_options.limits, tlsContextOf(m_options))) {
    // A photo's buffers (its body, its file, its text) are megabytes each, made on whichever serving thread
    // takes the connection. glibc would serve them from a heap of that thread once the first was freed (its
    // mmap threshold grows with each), and keep each thread's heap at its largest: memory would grow with the
    // threads that ever took a photo. Mapped at this size, each goes back to the system as it is freed.
    mallopt(M_MMAP_THRESHOLD, largeBufferBytes);
    const std::size_t threads = m_options.threadCount;
    const catalog::ConnectionSettings catalogue = m_options.catalogue;
    m_server->new_task_queue = [threads, catalogue] { return new ServiceThreads(threads, catalogue); };
    m_server->set_default_headers({{"Content-Security-Policy", "default-src 'self'"},
                                   {"X-Content-Type-Options", "nosniff"},
                                   {"Referrer-Policy", "no-referrer"},
                                   {"Cache-Control", "no-store"}});
    // The library's own default also shares the port with any other listener (SO_REUSEPORT), which would let
    // another program take half the phones' connections, and hide a port in use.
    m_server->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The front bounds a request's head and its times (GuardedServer); each route's body is bounded before it
    // is read, here and in refusedBeforeRoute.
    m_server->set_payload_max_length(largestAnyBody);
    m_server->set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response&) {
        const auto size = declaredBodySize(request);
        try {
            return size && *size > largestBodyFor(request) ? 413 : 100;
        } catch (const std::exception&) {
            return 100; // refusedBeforeRoute says what went wrong
        }
    });
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return refusedBeforeRoute(request, response) ? httplib::Server::HandlerResponse::Handled
                                                     : httplib::Server::HandlerResponse::Unhandled;
    });
    addRoutes();
    addUploadRoutes();
}

PhoneService::~PhoneService() {
    stop();
}

void PhoneService::start(const std::string& address, int port) {
    if (!isIpv4(address))
        throw ListenError("Endereço inválido para escutar: " + address);
    if (port == 0)
        m_port = m_server->bind_to_any_port(address);
    else
        m_port = m_server->bind_to_port(address, port) ? port : -1;
    if (m_port <= 0)
        throw ListenError("Não foi possível escutar em " + address + ":" + std::to_string(port) +
                          " (o endereço não é desta máquina ou a porta está em uso).");
    m_address = address;
    const auto listenerEnded = std::make_shared<std::atomic<bool>>(false);
    m_listener = std::thread([this, listenerEnded] {
        m_server->listen_after_bind();
        *listenerEnded = true;
    });
    // The library's stop() does nothing until its listener runs, which would leave a stop() that comes at
    // once waiting for a listener that never ends.
    while (!m_server->is_running() && !*listenerEnded)
        std::this_thread::yield();
}

void PhoneService::stop() {
    if (m_listener.joinable()) {
        m_server->stopListening();
        m_listener.join();
    }
    m_sessions.forgetAll();
    m_changes.forgetAll();
}

std::string PhoneService::newPairingAddress(const std::string& shownAddress) {
    return scheme() + "://" + shownAddress + ":" + std::to_string(m_port) + std::string(pairingPath) +
           m_sessions.newPairingToken();
}

bool PhoneService::isOwnHost(const std::string& host) const {
    // Only the address itself: a name would let a page of another site reach this service through a name
    // it controls (DNS rebinding).
    const std::string portSuffix = ":" + std::to_string(m_port);
    std::string address;
    if (host.ends_with(portSuffix))
        address = host.substr(0, host.size() - portSuffix.size());
    else if (m_port == (isHttps() ? defaultHttpsPort : defaultHttpPort) &&
             host.find(':') == std::string::npos)
        address = host; // browsers leave the scheme's own port out
    else
        return false;
    return m_address == "0.0.0.0" ? isIpv4(address) : address == m_address;
}

bool PhoneService::refusedBeforeRoute(const httplib::Request& request, httplib::Response& response) {
    if (refusedForItsSize(request, response))
        return true;
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
        refuse(response, 405, "Método não aceito.");
        return true;
    }
    if (!isOwnHost(request.get_header_value("Host"))) {
        refuse(response, 400, "Endereço desconhecido.");
        return true;
    }
    if (m_failures.isSlowedDown(request.remote_addr)) {
        response.set_header("Retry-After", std::to_string(FailureThrottle::window.count()));
        refuse(response, 429, "Tentativas demais. Espere um minuto e escaneie o código QR de novo.");
        return true;
    }
    if (request.path.starts_with(pairingPath)) {
        pairPhone(request, response);
        return true;
    }
    const std::optional<Session> session = m_sessions.session(sessionIdOf(request));
    if (!session) {
        // Not counted as a failure: a phone paired before a stop still asks with its old cookie, picture
        // after picture, and would be kept from pairing again; a session is no more guessable than a token.
        askToPairAgain(response, 401);
        return true;
    }
    if (request.method == "POST") {
        const std::string origin = request.get_header_value("Origin");
        const bool fromThisPage =
            (origin.empty() || origin == scheme() + "://" + request.get_header_value("Host")) &&
            isSameSecret(request.get_header_value(std::string(formTokenHeader).c_str()), session->formToken);
        if (!fromThisPage) {
            refuse(response, 403, "Pedido de outra página recusado.");
            return true;
        }
    }
    return false;
}

bool PhoneService::refusedForItsSize(const httplib::Request& request, httplib::Response& response) {
    // A body in chunks has no size to bound before it is read.
    if (request.has_header("Transfer-Encoding")) {
        refuse(response, 413, "Pedido grande demais.");
        return true;
    }
    const auto bodySize = declaredBodySize(request);
    try {
        const std::uint64_t largest = largestBodyFor(request);
        if (!bodySize || *bodySize <= largest)
            return false;
        refuse(response, 413,
               "Envio grande demais: aqui cabem no máximo " + std::to_string(largest) +
                   " bytes (o limite do servidor de banco de dados). Nada foi guardado.");
    } catch (const catalog::DatabaseError& e) {
        refuse(response, 503, std::string("Sem conexão com o banco de dados: ") + e.what());
    }
    return true;
}

void PhoneService::pairPhone(const httplib::Request& request, httplib::Response& response) {
    const std::string token = request.path.substr(pairingPath.size());
    const std::optional<Session> session =
        request.method == "GET" ? m_sessions.pair(token, request.get_header_value("User-Agent"))
                                : std::nullopt;
    if (!session) {
        m_failures.noteFailure(request.remote_addr);
        askToPairAgain(response, 403);
        return;
    }
    response.set_header("Set-Cookie", sessionCookieFor(*session, isHttps()));
    response.set_redirect("/", 303);
}

} // namespace quelmora::phone
