#include "BenchDatabase.h"

#include "seed/DemoCatalog.h"
#include "seed/SeedConnection.h"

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

bool demoCataloguePresent(seed::SeedConnection& db, int products) {
    return db.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='beleza' AND "
                     "table_name='fotoproduto'") == "1" &&
           db.scalar("SELECT COUNT(*) FROM beleza.cadprod") == std::to_string(products);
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
        const seed::DemoOptions demo;
        if (!demoCataloguePresent(db, demo.products)) {
            std::fprintf(stderr, "benchmark: building the demo catalogue...\n");
            seed::loadDemoCatalog(db, demo);
        }
        return dir;
    }();
    return folder;
}

std::string catalogue(int products) {
    demoDatabase();
    if (products == demoProducts)
        return "beleza";
    const std::string database = "beleza_" + std::to_string(products);
    seed::SeedConnection admin;
    if (admin.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='" + database +
                     "' AND table_name='fotoproduto'") != "1" ||
        admin.scalar("SELECT COUNT(*) FROM `" + database + "`.cadprod") != std::to_string(products)) {
        std::fprintf(stderr, "benchmark: building a catalogue of %d products...\n", products);
        seed::loadDemoCatalog(admin, {.database = database, .products = products, .largePhotos = 0});
    }
    return database;
}

} // namespace quelmora::bench
