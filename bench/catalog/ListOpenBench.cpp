// Opening the product list's 100-row statement on the demo catalogue: through the data layer, and through
// bare Connector/C calls doing the least the same result needs.
#include "BarePaths.h"
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "catalog/Connection.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "seed/SeedConnection.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <mysql.h>
#include <string>

namespace {

using quelmora::catalog::PictureFilter;
using quelmora::catalog::productSearch;

void BM_ListOpen_Query(benchmark::State& state) {
    // Must come before the connection is made: it starts the server and sets MARIADB_HOME in the
    // environment.
    quelmora::bench::demoDatabase();
    quelmora::catalog::Connection connection;
    quelmora::catalog::Query list(connection, "qryLista", quelmora::catalog::productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Closing first makes each iteration open the list anew, so that the statement's cost is
        // timed and not just the reading of rows already held.
        list.close();
        list.open();
        // Reads the text of each field in each row, to match the raw client's visit to each cell.
        for (int row = 0; row < list.recordCount(); ++row)
            for (std::size_t field = 0; field < list.fieldCount(); ++field)
                bytes += list.field(field).textViewAt(row).size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["rows"] = list.recordCount();
}

void BM_ListOpen_RawClient(benchmark::State& state) {
    quelmora::bench::demoDatabase();
    quelmora::seed::SeedConnection admin;
    MYSQL* db = admin.handle();
    // An error set before the loop makes it run no iteration, so the statement is never sent to
    // the wrong database.
    if (mysql_select_db(db, "beleza") != 0)
        state.SkipWithError(mysql_error(db));
    // The same search as in BM_ListOpen_Query, built once outside the timing, so that both cases
    // run the same SQL.
    const std::string statement = productSearch("", PictureFilter::Any).text();
    std::size_t bytes = 0;
    unsigned long long rows = 0;
    for (auto _ : state) {
        const quelmora::bench::ResultRead read = quelmora::bench::runAndReadEveryCell(db, statement);
        bytes += read.bytes;
        rows = read.rows;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["rows"] = static_cast<double>(rows);
}

} // namespace

QUELMORA_BENCHMARK(BM_ListOpen_Query)->Unit(benchmark::kMicrosecond);
QUELMORA_BENCHMARK(BM_ListOpen_RawClient)->Unit(benchmark::kMicrosecond);
