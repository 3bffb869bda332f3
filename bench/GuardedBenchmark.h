#pragma once

#include <benchmark/benchmark.h>
#include <exception>
#include <utility>

namespace quelmora::bench {

// Registers `body` under `name` so that an exception it raises (a server that refuses a statement, a file
// that cannot be written) ends only that benchmark, reported as its error with the exception's text, and the
// program goes on with the next one.
template <typename Body> benchmark::internal::Benchmark* registerGuarded(const char* name, Body body) {
    return benchmark::RegisterBenchmark(name, [body = std::move(body)](benchmark::State& state) {
        try {
            body(state);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
        // Google Benchmark 1.7 ends the whole program when one repetition of a case counts other iterations
        // than the others, as one that failed before its loop does (none); its loop, run after the error,
        // ends at once with the count of the others.
        if (state.error_occurred() && state.iterations() == 0)
            for (auto _ : state) {
            }
    });
}

} // namespace quelmora::bench

// BENCHMARK and BENCHMARK_CAPTURE, with the benchmark's body guarded as above; the names are the same.
#define QUELMORA_BENCHMARK(body)                                                                             \
    BENCHMARK_PRIVATE_DECLARE(body) = ::quelmora::bench::registerGuarded(#body, body)
#define QUELMORA_BENCHMARK_CAPTURE(body, caseName, ...)                                                      \
    BENCHMARK_PRIVATE_DECLARE(body) = ::quelmora::bench::registerGuarded(                                    \
        #body "/" #caseName, [](benchmark::State& state) { body(state, __VA_ARGS__); })
