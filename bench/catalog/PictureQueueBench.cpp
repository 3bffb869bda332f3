// The picture queue on a catalogue of 200,000 products (a third with pictures): one step to the next product
// without a picture, and the count of those products, through the data layer as the window runs them.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "catalog/Connection.h"
#include "catalog/PictureQueue.h"
#include "catalog/Query.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <string>

namespace {

using namespace quelmora;

constexpr int queueProducts = 200000;

catalog::Connection connectionTo(const std::string& database) {
    catalog::ConnectionSettings settings;
    settings.database = database;
    return catalog::Connection(settings);
}

// Each iteration is one F3: the next product without a picture after the one found before, from the start of
// the list; at its end the queue starts again.
void BM_NextWithoutPicture(benchmark::State& state) {
    catalog::Connection connection = connectionTo(bench::catalogue(queueProducts));
    catalog::Query next(connection, "qryFila");
    std::optional<catalog::ListPosition> at;
    long long steps = 0;
    for (auto _ : state) {
        next.close();
        next.setStatement(catalog::productWithoutPicture("", at, catalog::QueueDirection::Next));
        next.open();
        if (next.recordCount() == 0) {
            at.reset();
            continue;
        }
        at = catalog::ListPosition{connection.escape(next.field(1).text()), next.field(0).text()};
        ++steps;
    }
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_CountWithoutPicture(benchmark::State& state) {
    catalog::Connection connection = connectionTo(bench::catalogue(queueProducts));
    catalog::Query count(connection, "qryContagem");
    count.setStatement(catalog::productsWithoutPictureCount());
    for (auto _ : state) {
        count.close();
        count.open();
    }
    state.counters["without_picture"] = std::stod(count.field(0).text());
    state.counters["products"] = std::stod(count.field(1).text());
}

} // namespace

QUELMORA_BENCHMARK(BM_NextWithoutPicture)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_CountWithoutPicture)->Unit(benchmark::kMillisecond);
