// quelmora-seed: fills the private server that MARIADB_HOME points at.
//
//   quelmora-seed --fixture                       the small catalogue of the tests
//   quelmora-seed --demo [--products N] [--if-missing]
//                                                 the demo catalogue; --if-missing keeps one already there
//   quelmora-seed --demo-photos FOLDER            sample photos named after the demo's products, for trying
//                                                 the picture import
//   quelmora-seed --phone-photos FOLDER           the photos a phone sends in the browser test
#include "seed/DemoCatalog.h"
#include "seed/DemoPhotos.h"
#include "seed/Fixture.h"
#include "seed/PhoneTestPhotos.h"
#include "seed/SeedConnection.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: quelmora-seed --fixture | --demo [--products N] [--if-missing] | --demo-photos FOLDER | "
        "--phone-photos FOLDER\n");
    return 2;
}

bool demoPresent(quelmora::seed::SeedConnection& db, int products) {
    const std::string tables = db.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                         "table_schema='beleza' AND table_name IN ('cadprod','fotoproduto')");
    return tables == "2" && std::stoi(db.scalar("SELECT COUNT(*) FROM beleza.cadprod")) == products;
}

} // namespace

int main(int argc, char** argv) {
    bool fixture = false;
    bool demo = false;
    bool ifMissing = false;
    std::filesystem::path photoFolder;
    quelmora::seed::DemoOptions options;
    if (argc == 3 && std::string_view(argv[1]) == "--phone-photos") {
        try {
            quelmora::seed::writePhoneTestPhotos(argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quelmora-seed: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fixture")
            fixture = true;
        else if (arg == "--demo")
            demo = true;
        else if (arg == "--if-missing")
            ifMissing = true;
        else if (arg == "--demo-photos" && i + 1 < argc)
            photoFolder = argv[++i];
        else if (arg == "--products" && i + 1 < argc)
            options.products = std::atoi(argv[++i]);
        else
            return usage();
    }
    const bool photos = !photoFolder.empty();
    if (fixture + demo + photos != 1 || options.products <= 0)
        return usage();
    try {
        quelmora::seed::SeedConnection db;
        if (fixture) {
            quelmora::seed::loadFixture(db);
        } else if (photos) {
            const auto written = quelmora::seed::writeDemoPhotos(db, options.database, photoFolder);
            std::fprintf(stderr, "%zu sample photos in %s\n", written, photoFolder.c_str());
        } else if (!(ifMissing && demoPresent(db, options.products))) {
            std::fprintf(stderr, "Building the demo catalogue of %d products...\n", options.products);
            quelmora::seed::loadDemoCatalog(db, options);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quelmora-seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
