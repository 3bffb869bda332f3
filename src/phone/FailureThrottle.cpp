/*
 * Keeps the times of recent failures for each address, oldest first, under one lock. Asking and
 * noting both drop expired times first, so the map holds no address whose failures have all
 * expired.
 */
#include "phone/FailureThrottle.h"

namespace quelmora::phone {

FailureThrottle::FailureThrottle(Clock clock)
    : m_clock(std::move(clock)) {}

bool FailureThrottle::isSlowedDown(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    forgetOld(m_clock());
    const auto found = m_failures.find(address);
    // With failures at seconds 0, 10, 20, 30 and 40, the address is refused until second 60, when
    // the first one leaves and four remain.
    return found != m_failures.end() && found->second.size() >= allowedFailures;
}

void FailureThrottle::noteFailure(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    const auto now = m_clock();
    forgetOld(now);
    m_failures[address].push_back(now);
}

void FailureThrottle::forgetOld(std::chrono::steady_clock::time_point now) {
    for (auto entry = m_failures.begin(); entry != m_failures.end();) {
        auto& times = entry->second;
        while (!times.empty() && now - times.front() >= window)
            times.pop_front();
        entry = times.empty() ? m_failures.erase(entry) : std::next(entry);
    }
}

} // namespace quelmora::phone
