/*
 * Measures Base64 encoding and decoding against a plain memory copy of the same size. The three
 * cases share one block of pseudo-random bytes, made on first use, and each reports its throughput
 * in raw bytes, so that the rates compare directly.
 */
#include "GuardedBenchmark.h"
#include "images/Base64.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 10 MiB, that is 10,485,760 bytes.
constexpr std::size_t benchBytes = 10 << 20;

const std::vector<std::uint8_t>& randomBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> data(benchBytes);
        // The fixed seed gives the same bytes on each run.
        std::mt19937 random(42);
        for (auto& byte : data)
            byte = static_cast<std::uint8_t>(random());
        return data;
    }();
    return bytes;
}

void BM_Memcpy(benchmark::State& state) {
    const auto& source = randomBytes();
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, or it could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_EncodeBase64(benchmark::State& state) {
    const auto& bytes = randomBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(quelmora::images::EncodeBase64(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodeBase64(benchmark::State& state) {
    const auto& bytes = randomBytes();
    // Encoded before the loop, so that only decoding is timed.
    const std::string text = quelmora::images::EncodeBase64(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(quelmora::images::DecodeBase64(text));
    // Counts the decoded bytes, not the longer text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

QUELMORA_BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_EncodeBase64)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_DecodeBase64)->Unit(benchmark::kMillisecond);
