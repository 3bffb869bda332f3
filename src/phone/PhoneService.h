#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "catalog/PictureChange.h"
#include "phone/Clock.h"
#include "phone/FailureThrottle.h"
#include "phone/PhoneChanges.h"
#include "phone/RequestLimits.h"
#include "phone/SessionBook.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace quelmora::phone {

class GuardedServer;

// The phone's page on the shop's network: an HTTP service that pairs phones by the token of a QR address,
// then lets the paired ones find products, walk the queue of products without a picture and see a product's
// picture. It serves on threads of its own, each with its own catalogue connection; nothing it does runs on
// the caller's thread. Every other visitor gets 401 or 403 and no product data.
class PhoneService {
public:
    struct Options {
        catalog::ConnectionSettings catalogue;
        // The connections served at once; more wait their turn. An idle one is let go after a few seconds.
        std::size_t threadCount = 64;
        Clock clock = systemClock();
        // What one connection may take: the length and time of a request's head, idle waits, a request's
        // time.
        RequestLimits limits{};
        // HTTPS with the certificate kept in this folder (made there on first use, see ServiceCertificate.h;
        // usualCertificateFolder() is the user's); plain HTTP when none.
        std::optional<std::filesystem::path> httpsCertificateFolder{};
        // Reads the photos of "Ler código de barras", and searches a phone's photo for another product's
        // barcode before it is kept, in its child process.
        barcode::BarcodeSearch barcodeSearch{};
    };

    // Throws std::runtime_error with the user's text when the HTTPS certificate cannot be made or read.
    explicit PhoneService(Options options);
    // Stops as stop() does.
    ~PhoneService();
    PhoneService(const PhoneService&) = delete;
    PhoneService& operator=(const PhoneService&) = delete;

    // Serves on `address` (an IPv4 address of this machine, or 0.0.0.0 for all of them) and `port` (0: one
    // the system picks). Throws ListenError when it cannot listen there.
    void start(const std::string& address, int port);
    int port() const noexcept { return m_port; }
    // Stops serving, and forgets every session and the pairing token.
    void stop();

    bool isHttps() const noexcept { return m_options.httpsCertificateFolder.has_value(); }

    // The address a phone opens to pair, with a new pairing token: http://SHOWN:PORT/parear/TOKEN (https://
    // when isHttps()), where SHOWN is the address the phone reaches this machine at.
    std::string newPairingAddress(const std::string& shownAddress);

    // `changed` is called on a serving thread once a phone's change of product `code`'s picture (a store or
    // an undo) is in the catalogue, so that a window can show it. Set before start().
    void onPictureChanged(std::function<void(int code)> changed) { m_pictureChanged = std::move(changed); }

    // The phones paired since the service started or was last stopped, and the photos they stored.
    std::vector<Session> pairedPhones() const { return m_sessions.sessions(); }
    int photosStored() const { return m_sessions.photosStored(); }
    // The newest change of a picture by a phone, which undoPictureChange puts back as the phone's "Desfazer"
    // does, unless the picture changed since: the record a window's undo takes. Given once; nothing when that
    // phone undid it already.
    std::optional<catalog::PictureChange> takeLastPictureChange() { return m_changes.takeNewest(); }

private:
    // The page's own routes, in PhoneRoutes.cpp.
    void addRoutes();
    // A phone's photo and its undo, in UploadRoutes.cpp.
    void addUploadRoutes();
    // The most a request's body may hold: a photo what the server's packet limit allows, a form a little.
    std::uint64_t largestBodyFor(const httplib::Request& request);
    void photoStored(const std::string& sessionId, std::optional<catalog::PictureChange> change, int code);
    // What every request passes before its route: a bounded body, the service's own host, not too many
    // failures, a session (or the pairing route) and, for a change, the session's form token from this page.
    bool refusedBeforeRoute(const httplib::Request& request, httplib::Response& response);
    bool refusedForItsSize(const httplib::Request& request, httplib::Response& response);
    bool isOwnHost(const std::string& host) const;
    std::string scheme() const { return isHttps() ? "https" : "http"; }
    void pairPhone(const httplib::Request& request, httplib::Response& response);

    Options m_options;
    SessionBook m_sessions;
    PhoneChanges m_changes;
    FailureThrottle m_failures;
    std::unique_ptr<GuardedServer> m_server;
    std::string m_address;
    int m_port = 0;
    std::thread m_listener;
    std::function<void(int code)> m_pictureChanged;
};

} // namespace quelmora::phone
