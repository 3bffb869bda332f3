#pragma once

#include <chrono>
#include <cstdint>

namespace quelmora::testing {

// What a link does to the bytes it carries: each direction holds them for half the round trip and lets
// through at most `bitsPerSecond`.
struct LinkShape {
    std::chrono::milliseconds roundTrip{40};
    std::uint64_t bitsPerSecond = 20'000'000;

    std::chrono::microseconds oneWay() const { return roundTrip / 2; }
};

} // namespace quelmora::testing
