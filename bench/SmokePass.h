#pragma once

#include <cstdint>
#include <cstdlib>

namespace quelmora::bench {

// A smoke pass (QUELMORA_BENCH_SMOKE set, as scripts/bench-smoke sets it) only shows that every benchmark
// still runs to its end: each case runs one iteration, also those that fix their own iterations or time.
inline bool isSmokePass() {
    return std::getenv("QUELMORA_BENCH_SMOKE") != nullptr;
}

// The iterations a case that fixes them runs: `measured`, or one in a smoke pass.
inline std::int64_t fixedIterations(std::int64_t measured) {
    return isSmokePass() ? 1 : measured;
}

// The least time in seconds a case that sets it runs for: `measured`, or as little as the library takes (one
// iteration) in a smoke pass.
inline double leastTime(double measured) {
    return isSmokePass() ? 1e-9 : measured;
}

} // namespace quelmora::bench
