#pragma once

#include <QSize>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;

namespace quelmora::bench {

// What the tool is measured against: Connector/C and libjpeg-turbo used directly, with nothing of ours
// between.

struct ResultRead {
    std::size_t bytes = 0;
    unsigned long long rows = 0;
};

// Runs `statement`, stores its result and touches every cell. Throws std::runtime_error with the client's
// text.
ResultRead runAndReadEveryCell(st_mysql* db, std::string_view statement);

// Selects `database` on `db`; when the server refuses, skips the benchmark with the client's text and returns
// false.
bool useDatabase(benchmark::State& state, st_mysql* db, const std::string& database);

// Iterations through the bare client `db`, each running the next of `rounds` (from the first, in turn) and
// reading every cell of each statement's result. Reports the bytes read, and as counter "rows" the rows of
// the first statement of the last round run.
void runRounds(benchmark::State& state, st_mysql* db, const std::vector<std::vector<std::string>>& rounds);

// Decodes JPEG `bytes` at the smallest DCT scale that covers `display`, into `pixels` (4 bytes a pixel, the
// layout the tool decodes into), which is reused from call to call.
void decodeScaledJpeg(std::span<const std::uint8_t> bytes, QSize display, std::vector<std::uint8_t>& pixels);

} // namespace quelmora::bench
