// Importing a folder of phone photos into a catalogue: the tool's whole path (scan, match, plan, read, encode
// and store, each product read again and written in its own transaction) next to the bare client storing the
// same files with prepared INSERTs one after the other, and the memory an import of 1 GB takes.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "ResidentMemory.h"
#include "SmokePass.h"
#include "catalog/Connection.h"
#include "images/Base64.h"
#include "import/ImportRun.h"
#include "import/Plan.h"
#include "seed/Ean13.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

namespace fs = std::filesystem;

// Shared by the setup, the deletions and the importing connections, which must all mean the same
// database.
constexpr const char* database = "quelmora_bulk";

// A phone photo of about 450 KB, or one of about 5 MB.
std::vector<std::uint8_t> photo(std::uint32_t seed, bool large) {
    return large ? seed::encodeJpeg(seed::drawPhoto(seed, 4300, 3230), 92)
                 : seed::encodeJpeg(seed::drawPhoto(seed, 1300, 975), 92);
}

// A folder of `files` photos named by their products' barcodes, one in fifty a large one; a few distinct
// photos are written under many names.
struct PhotoFolder {
    // The byte total counts each file written, also where several hold the same photo; the largest
    // is the size of the biggest single file.
    fs::path path;
    std::uint64_t bytes = 0;
    std::uint64_t largest = 0;
};

// Starts from an empty folder: whatever an earlier run left under this name, kept pictures
// included, is removed first. Drawing and encoding happen only ten times, however many files are
// asked for.
PhotoFolder photoFolder(const std::string& name, int files) {
    PhotoFolder folder{fs::temp_directory_path() / name, 0, 0};
    fs::remove_all(folder.path);
    fs::create_directories(folder.path);
    std::vector<std::vector<std::uint8_t>> small, large;
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        small.push_back(photo(seed, false));
    // Seeds 101 and 102, apart from the small photos' 1 to 8.
    for (std::uint32_t seed = 1; seed <= 2; ++seed)
        large.push_back(photo(seed + 100, true));
    for (int code = 1; code <= files; ++code) {
        // Code 50 takes large[1], code 100 large[0] and code 150 large[1] again, while code 9
        // takes small[1]. With 300 files that makes 6 large and 294 small.
        const auto& bytes = code % 50 == 0 ? large[static_cast<std::size_t>(code / 50) % large.size()]
                                           : small[static_cast<std::size_t>(code) % small.size()];
        // The prefix 4321 and the code must be the same as in prepareDatabase, or the photos'
        // names would match no product.
        std::ofstream(folder.path / (seed::makeEan13(4321, code) + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        folder.bytes += bytes.size();
        folder.largest = std::max<std::uint64_t>(folder.largest, bytes.size());
    }
    return folder;
}

// A catalogue of `products` products without pictures, whose barcodes the photos are named by.
void prepareDatabase(seed::SeedConnection& admin, int products) {
    seed::createCatalogSchema(admin, database);
    std::string statement =
        std::string("INSERT INTO ") + database + ".cadprod (codprod, descricao, Referencia, ean13) VALUES ";
    // One INSERT carries all the rows, with a comma before each but the first. It needs at least
    // one product, since VALUES with nothing after it is not valid SQL.
    for (int code = 1; code <= products; ++code)
        statement += (code > 1 ? "," : "") + std::string("(") + std::to_string(code) + ",'PRODUTO " +
                     std::to_string(code) + "','REF-" + std::to_string(code) + "','" +
                     seed::makeEan13(4321, code) + "')";
    admin.execute(statement);
}

catalog::ConnectionSettings bulkSettings() {
    catalog::ConnectionSettings settings;
    settings.database = database;
    return settings;
}

constexpr int benchFiles = 300;

// Times connecting, scanning, planning and storing together. Drawing the photos and filling the
// product table come before the loop and are not counted.
void BM_BulkImport(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin, benchFiles);
    const PhotoFolder folder = photoFolder("quelmora-bulk-bench", benchFiles);
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the pictures outside the timing, so that each iteration starts with products
        // that have none.
        admin.execute(std::string("DELETE FROM ") + database + ".fotoproduto");
        state.ResumeTiming();
        catalog::Connection connection(bulkSettings());
        const import::Plan plan = import::makePlan(connection, import::scanFolder(folder.path).entries);
        const import::RunResult result = import::runImport(
            bulkSettings(), plan,
            {.keptFolder = folder.path / "anteriores", .progress = {}, .cancel = {}, .stopNow = {}});
        if (!result.stopMessage.empty())
            state.SkipWithError(result.stopMessage.c_str());
    }
    state.counters["MB"] = static_cast<double>(folder.bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}

// Lets unique_ptr close the client's handle on each way out, exceptions included.
struct CloseConnection {
    void operator()(MYSQL* db) const noexcept { mysql_close(db); }
};
struct CloseStatement {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};

// Stores the same photos for the same products as BM_BulkImport. Reading and encoding each file
// are timed here too, but the connection is made once before the loop, and the paths are worked
// out from the codes instead of by scanning and matching.
void BM_BulkImport_Bare(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin, benchFiles);
    const PhotoFolder folder = photoFolder("quelmora-bulk-bench", benchFiles);
    std::vector<std::pair<int, fs::path>> files;
    for (int code = 1; code <= benchFiles; ++code)
        files.emplace_back(code, folder.path / (seed::makeEan13(4321, code) + ".jpg"));
    const std::unique_ptr<MYSQL, CloseConnection> db(mysql_init(nullptr));
    // Has to be set before connecting, as mysql_real_connect is what reads the option files. The
    // null password, port 0 and null socket below leave those values to the files or the client's
    // defaults.
    mysql_optionsv(db.get(), MYSQL_READ_DEFAULT_GROUP, "quelmora");
    if (!mysql_real_connect(db.get(), "localhost", "root", nullptr, database, 0, nullptr, 0))
        throw std::runtime_error(mysql_error(db.get()));
    const std::string insert = "INSERT INTO fotoproduto (codprod, foto) VALUES (?, ?)";
    for (auto _ : state) {
        state.PauseTiming();
        admin.execute(std::string("DELETE FROM ") + database + ".fotoproduto");
        state.ResumeTiming();
        // Prepared once per iteration and used for all the files. It goes out of scope before the
        // connection it belongs to, as the client requires.
        const std::unique_ptr<MYSQL_STMT, CloseStatement> statement(mysql_stmt_init(db.get()));
        if (mysql_stmt_prepare(statement.get(), insert.data(), insert.size()) != 0)
            throw std::runtime_error(mysql_stmt_error(statement.get()));
        for (const auto& [code, path] : files) {
            std::ifstream stream(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                                  std::istreambuf_iterator<char>()};
            const std::string text = images::EncodeBase64(bytes);
            // A 64-bit copy, because MYSQL_TYPE_LONGLONG makes the client read eight bytes from
            // the buffer, more than the int holds.
            long long product = code;
            unsigned long length = text.size();
            MYSQL_BIND binds[2]{};
            binds[0].buffer_type = MYSQL_TYPE_LONGLONG;
            binds[0].buffer = &product;
            binds[1].buffer_type = MYSQL_TYPE_LONG_BLOB;
            // The bind structure has no const pointer, but the client only reads a parameter's
            // buffer.
            binds[1].buffer = const_cast<char*>(text.data());
            binds[1].buffer_length = length;
            binds[1].length = &length;
            // Bound again for each file, since the text, its length and the product are new
            // variables each time. The client keeps their addresses, so they must live until the
            // execute is done.
            if (mysql_stmt_bind_param(statement.get(), binds) != 0 ||
                mysql_stmt_execute(statement.get()) != 0)
                throw std::runtime_error(mysql_stmt_error(statement.get()));
        }
    }
    state.counters["MB"] = static_cast<double>(folder.bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}

// An import of about 1 GB of photos: how far the resident memory's peak rises above where it started, in
// multiples of the largest file.
void BM_BulkImportMemory(benchmark::State& state) {
    // Gives 40 large and 1960 small photos.
    constexpr int files = 2000;
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin, files);
    const PhotoFolder folder = photoFolder("quelmora-bulk-memory", files);
    double aboveStart = 0;
    for (auto _ : state) {
        state.PauseTiming();
        admin.execute(std::string("DELETE FROM ") + database + ".fotoproduto");
        catalog::Connection connection(bulkSettings());
        // Unlike in BM_BulkImport, the plan is made outside the timing and before the starting
        // memory is read, so what it holds counts towards the start and not the rise.
        const import::Plan plan = import::makePlan(connection, import::scanFolder(folder.path).entries);
        // The temporary stream is closed at the end of this statement, so the reset has reached
        // the kernel before the memory is read below.
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
        const std::uint64_t start = bench::residentMemory("VmRSS");
        state.ResumeTiming();
        const import::RunResult result = import::runImport(
            bulkSettings(), plan,
            {.keptFolder = folder.path / "anteriores", .progress = {}, .cancel = {}, .stopNow = {}});
        if (!result.stopMessage.empty())
            state.SkipWithError(result.stopMessage.c_str());
        aboveStart = static_cast<double>(bench::residentMemory("VmHWM") - start);
    }
    state.counters["GB"] = static_cast<double>(folder.bytes) / 1e9;
    state.counters["largest_MB"] = static_cast<double>(folder.largest) / 1e6;
    state.counters["peak_above_start_MB"] = aboveStart / 1e6;
    // With a start of 100 MB, a peak of 130 MB and a largest file of 5 MB, the rise is 30 MB, or 6
    // largest files.
    state.counters["peak_in_largest_files"] = aboveStart / static_cast<double>(folder.largest);
}

} // namespace

// The iteration count is worked out while the program starts, so the smoke variable has to be in
// the environment by then. Both importers run equally often.
QUELMORA_BENCHMARK(BM_BulkImport)->Unit(benchmark::kMillisecond)->Iterations(bench::fixedIterations(3));
QUELMORA_BENCHMARK(BM_BulkImport_Bare)->Unit(benchmark::kMillisecond)->Iterations(bench::fixedIterations(3));
QUELMORA_BENCHMARK(BM_BulkImportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
