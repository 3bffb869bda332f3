#include "BenchDatabase.h"

#include "seed/DemoCatalog.h"
#include "seed/SeedConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quelmora::bench {
namespace {

std::filesystem::path serverFolder() {
    if (const char* folder = std::getenv("QUELMORA_BENCH_DATABASE"))
        return folder;
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "benchdb";
}

std::string dbserver(const char* command, const std::filesystem::path& folder) {
    // Build output and server chatter go to standard error, so that JSON on standard output stays clean.
    return std::string("'") + QUELMORA_SOURCE_DIR + "/scripts/dbserver' " + command + " '" + folder.string() +
           "' 1>&2";
}

// The folder of the server this program started, kept for stopping it at exit.
std::filesystem::path startedServer;

void stopServer() {
    const std::string command = dbserver("stop", startedServer);
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "benchmark: the private server did not stop cleanly\n");
}

// Catalogues up to this size are demo catalogues without the large photos: each picture drawn, for a third of
// the products. Larger ones take their pictures from the pool, for one product in twenty: a million products
// build in minutes and take about a gigabyte, where drawn pictures for a third of them would take hours and
// some 5 GB (each picture text fills its own 16 KB page of the server's).
constexpr int largestDrawnCatalogue = 200000;

seed::DemoOptions catalogueOptions(int products) {
    if (products == demoProducts)
        return {};
    seed::DemoOptions options{
        .database = "beleza_" + std::to_string(products), .products = products, .largePhotos = 0};
    if (products > largestDrawnCatalogue) {
        options.pictureEvery = 20;
        options.pooledPictures = true;
    }
    return options;
}

void buildUnlessPresent(seed::SeedConnection& db, const seed::DemoOptions& options) {
    if (seed::demoCatalogPresent(db, options))
        return;
    std::fprintf(stderr, "benchmark: building a catalogue of %d products in %s...\n", options.products,
                 options.database.c_str());
    const auto start = std::chrono::steady_clock::now();
    seed::loadDemoCatalog(db, options);
    std::fprintf(stderr, "benchmark: built in %.0f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

} // namespace

const std::filesystem::path& demoDatabase() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir = serverFolder();
        if (std::system(dbserver("start", dir).c_str()) != 0)
            throw std::runtime_error("cannot start the private server in " + dir.string());
        startedServer = dir;
        std::atexit(stopServer);
        setenv("MARIADB_HOME", dir.c_str(), 1);
        seed::SeedConnection db;
        buildUnlessPresent(db, catalogueOptions(demoProducts));
        return dir;
    }();
    return folder;
}

std::string catalogue(int products) {
    demoDatabase();
    const seed::DemoOptions options = catalogueOptions(products);
    seed::SeedConnection admin;
    buildUnlessPresent(admin, options);
    return options.database;
}

} // namespace quelmora::bench
