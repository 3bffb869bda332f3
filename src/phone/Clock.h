#pragma once

#include <chrono>
#include <functional>

namespace quelmora::phone {

// Where the service reads the time; tests give one of their own.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline Clock systemClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace quelmora::phone
