#pragma once

#include "phone/Clock.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace quelmora::phone {

// Slows down guessing: an address that failed to pair too often lately is refused for a while. Used from the
// service's threads at once.
class FailureThrottle {
public:
    // After this many failures within `window`, an address is refused until the oldest leaves the window.
    static constexpr std::size_t allowedFailures = 5;
    static constexpr std::chrono::seconds window{60};

    explicit FailureThrottle(Clock clock = systemClock());

    bool isSlowedDown(const std::string& address);
    void noteFailure(const std::string& address);

private:
    // Drops the failures that left the window, and the addresses left without any; the lock is held.
    void forgetOld(std::chrono::steady_clock::time_point now);

    const Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> m_failures;
};

} // namespace quelmora::phone
