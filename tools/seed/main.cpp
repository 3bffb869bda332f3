// quelmora-seed: fills the private server that MARIADB_HOME points at.
//
//   quelmora-seed --fixture                       the small catalogue of the tests
//   quelmora-seed --demo [--products N] [--if-missing]
//                                                 the demo catalogue; --if-missing keeps one already there
//   quelmora-seed --demo-photos FOLDER            sample photos named after the demo's products, for trying
//                                                 the picture import
//   quelmora-seed --phone-photos FOLDER           the photos a phone sends in the browser test
//   quelmora-seed --barcode-photo DIGITS FILE.jpg a phone's photo of a label with that EAN-13, for trying
//                                                 "Ler código de barras" (no server needed)
#include "seed/BarcodePhotos.h"
#include "seed/DemoCatalog.h"
#include "seed/DemoPhotos.h"
#include "seed/Fixture.h"
#include "seed/PhoneTestPhotos.h"
#include "seed/SeedConnection.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: quelmora-seed --fixture | --demo [--products N] [--if-missing] | --demo-photos FOLDER |\n"
        "       --phone-photos FOLDER | --barcode-photo DIGITS FILE.jpg\n");
    return 2;
}

// A 1600×1200 photo of one label carrying the EAN-13 `digits`, a little turned, as a phone takes it.
int writeBarcodePhoto(const std::string& digits, const std::filesystem::path& file) {
    quelmora::seed::PhotoRecipe recipe;
    recipe.size = QSize(1600, 1200);
    recipe.labels.push_back({.digits = digits, .widthShare = 0.3, .angle = 8});
    const std::vector<std::uint8_t> jpeg = quelmora::seed::barcodePhoto(recipe).jpeg;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    return 0;
}

bool demoPresent(quelmora::seed::SeedConnection& db, int products) {
    const std::string tables = db.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                         "table_schema='beleza' AND table_name IN ('cadprod','fotoproduto')");
    return tables == "2" && std::stoi(db.scalar("SELECT COUNT(*) FROM beleza.cadprod")) == products;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--barcode-photo")
        return writeBarcodePhoto(argv[2], argv[3]);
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
