/*
 * Keeps the current pairing token and the paired phones' sessions in memory, behind one mutex.
 * pair() turns the token into a session, whose id the other methods then look up. Pairing does not
 * use the token up, so several phones can pair with the same one until it expires or is replaced.
 * Results are returned as copies, which stay valid after the lock is released.
 */
#include "phone/SessionBook.h"

#include "phone/Secrets.h"

#include <algorithm>

namespace quelmora::phone {

SessionBook::SessionBook(Clock clock)
    : m_clock(std::move(clock)) {}

std::string SessionBook::newPairingToken() {
    std::string token = newSecret();
    const std::lock_guard lock(m_mutex);
    m_pairingToken = token;
    m_pairingEnds = m_clock() + pairingLifetime;
    return token;
}

std::optional<Session> SessionBook::pair(std::string_view token, std::string_view userAgent) {
    constexpr std::size_t longestUserAgent = 200;
    const std::lock_guard lock(m_mutex);
    // The end is exclusive: a token made at 12:00 pairs at 12:09:59 but not at 12:10.
    if (!isSameSecret(token, m_pairingToken) || m_clock() >= m_pairingEnds)
        return std::nullopt;
    // Two separate secrets, the id and the form token, so that knowing one does not give the
    // other.
    m_sessions.push_back({newSecret(), newSecret(), std::string(userAgent.substr(0, longestUserAgent)), {}});
    return m_sessions.back();
}

std::optional<Session> SessionBook::session(std::string_view id) const {
    const std::lock_guard lock(m_mutex);
    // Every session is compared, so that the time taken does not tell which one came close.
    std::optional<Session> found;
    for (const Session& candidate : m_sessions)
        if (isSameSecret(id, candidate.id))
            found = candidate;
    return found;
}

void SessionBook::endSession(std::string_view id) {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [id](const Session& session) { return isSameSecret(id, session.id); });
}

void SessionBook::notePhotoStored(std::string_view id) {
    const std::lock_guard lock(m_mutex);
    for (Session& session : m_sessions)
        if (isSameSecret(id, session.id))
            session.lastPhoto = std::chrono::system_clock::now();
    // Counted even when the session has ended since the upload began.
    ++m_photosStored;
}

std::vector<Session> SessionBook::sessions() const {
    const std::lock_guard lock(m_mutex);
    return m_sessions;
}

int SessionBook::photosStored() const {
    const std::lock_guard lock(m_mutex);
    return m_photosStored;
}

// The count of stored photos is kept.
void SessionBook::forgetAll() {
    const std::lock_guard lock(m_mutex);
    m_sessions.clear();
    m_pairingToken.clear();
}

} // namespace quelmora::phone
