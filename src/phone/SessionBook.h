#pragma once

#include "phone/Clock.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::phone {

// A paired phone: the cookie that names it and the token its page sends with every change, which a page of
// another site cannot read.
struct Session {
    std::string id;
    std::string formToken;
    // The browser's User-Agent as it paired, cut to a length worth showing.
    std::string userAgent;
    // When a photo from this phone was last stored; nothing before its first.
    std::optional<std::chrono::system_clock::time_point> lastPhoto;
};

// The pairing token shown in the QR code and the sessions of the phones it paired. Used from the service's
// threads at once.
class SessionBook {
public:
    // How long a token pairs phones after it was made.
    static constexpr std::chrono::minutes pairingLifetime{10};

    explicit SessionBook(Clock clock = systemClock());

    // A new pairing token, pairing for pairingLifetime from now; the one before it pairs no more.
    std::string newPairingToken();
    // A new session when `token` is the current pairing token and it is still within its lifetime.
    std::optional<Session> pair(std::string_view token, std::string_view userAgent);
    // The session named `id`, if it is one.
    std::optional<Session> session(std::string_view id) const;
    void endSession(std::string_view id);
    // A photo from the phone of session `id` was stored now.
    void notePhotoStored(std::string_view id);
    // The phones paired, in the order they paired.
    std::vector<Session> sessions() const;
    // The photos stored from every phone since the service started.
    int photosStored() const;
    // Forgets every session and the pairing token: nothing pairs and no cookie is taken until a new token.
    void forgetAll();

private:
    const Clock m_clock;
    mutable std::mutex m_mutex;
    std::string m_pairingToken;
    std::chrono::steady_clock::time_point m_pairingEnds;
    std::vector<Session> m_sessions;
    int m_photosStored = 0;
};

} // namespace quelmora::phone
