// Matching a folder's picture file names to the products of a large catalogue, and reading the catalogue's
// product keys from the server.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "catalog/Connection.h"
#include "import/Matcher.h"
#include "import/ProductKeysReader.h"
#include "seed/Ean13.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

// Times two halves of a picture import separately: deciding which product each file name belongs
// to, and fetching the keys that decision needs. The matching half works on generated input:
// demoKeys builds the products, and folderNames then derives file names from those same products,
// so most names have something to match. The reading half uses a server database requested with
// the same product count. Input and connection are prepared before the timed loops, and the
// counters are filled in after them.
constexpr int catalogueProducts = 200000;
constexpr int folderFiles = 10000;

// Keys shaped like the demo catalogue's: codes from 1000, references of a brand's letters and the code,
// EAN-13 barcodes of 16 companies; a third of the products have a picture, a few are out.
std::vector<import::ProductKeys> demoKeys(int products) {
    static const char* const brandCodes[] = {"NAT", "BF",  "DER", "SOL", "CHA", "LUM", "RIS", "BIO",
                                             "VIT", "AMA", "FDL", "PUR", "ESS", "MA",  "ACQ", "JR"};
    // A fixed seed, reduced with % instead of a library distribution, gives the same keys on every
    // run and standard library.
    std::mt19937 random(20261213);
    std::vector<import::ProductKeys> keys;
    keys.reserve(static_cast<std::size_t>(products));
    for (int i = 0; i < products; ++i) {
        const int code = 1000 + i;
        // The 16 must stay equal to the number of entries in brandCodes, which this value indexes.
        const auto brand = static_cast<int>(random() % 16);
        char reference[24];
        // Padding is to at least five digits: code 1000 with NAT gives "NAT-01000", while the last
        // of 200000 products, code 200999, takes six.
        std::snprintf(reference, sizeof reference, "%s-%05d", brandCodes[brand], code);
        // One draw decides both flags, so they never coincide: 0 to 2 is excluded, 3 to 6 is off
        // line, and the remaining 93 values are neither.
        const auto flags = random() % 100;
        keys.push_back({.code = code,
                        .reference = reference,
                        .barcode = seed::makeEan13(1000 + brand, code),
                        .excluded = flags < 3,
                        .offLine = flags >= 3 && flags < 7,
                        .hasPicture = i % 3 == 0});
    }
    return keys;
}

// A folder's names: barcodes (some as GTIN-14), references in lower case, codes, camera names and copies.
std::vector<std::string> folderNames(const std::vector<import::ProductKeys>& keys, int files) {
    std::mt19937 random(7);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(files));
    for (int i = 0; i < files; ++i) {
        // Products are drawn with replacement, so several files may name the same one. The keys
        // must not be empty, as the remainder divides by their count.
        const import::ProductKeys& product = keys[random() % keys.size()];
        std::string reference = *product.reference;
        for (char& c : reference)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        char camera[40];
        // Built for every file, though only case 7 uses it, so each pass takes the same number of
        // draws whatever its case.
        std::snprintf(camera, sizeof camera, "IMG_2020%02u%02u_%06u",
                      static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28),
                      static_cast<unsigned>(random() % 240000));
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            names.push_back(*product.barcode + ".jpg");
            break;
        case 3:
            // The leading zero turns the 13 digits into 14.
            names.push_back("0" + *product.barcode + ".JPG");
            break;
        case 4:
        case 5:
            names.push_back(reference + ".jpg");
            break;
        case 6:
            names.push_back(std::to_string(product.code) + ".bmp");
            break;
        case 7:
            names.push_back(std::string(camera) + ".jpg");
            break;
        case 8:
            names.push_back(reference + " (2).jpg");
            break;
        default:
            // The escapes are the UTF-8 bytes of an accented o; the second ends at "p", which is
            // not a hex digit.
            names.push_back(*product.barcode + " - C\xC3\xB3pia.jpg");
            break;
        }
    }
    return names;
}

void BM_ImportMatch(benchmark::State& state) {
    const std::vector<import::ProductKeys> keys = demoKeys(catalogueProducts);
    std::vector<import::FileToMatch> files;
    for (std::string& name : folderNames(keys, folderFiles))
        files.push_back({std::move(name), {}});
    std::vector<import::FileMatch> matches;
    for (auto _ : state) {
        // Built inside the loop, so the time includes preparing the matcher from all the keys, not
        // just the lookups.
        const import::Matcher matcher(keys);
        matches = import::matchFiles(matcher, files);
        benchmark::DoNotOptimize(matches.data());
    }
    // One slot per outcome value, 0 to 4; at() throws if a value falls outside them.
    std::array<int, 5> outcomes{};
    for (const import::FileMatch& match : matches)
        ++outcomes.at(static_cast<std::size_t>(match.outcome));
    state.counters["files"] = folderFiles;
    state.counters["products"] = catalogueProducts;
    state.counters["matched"] = outcomes[static_cast<std::size_t>(import::MatchOutcome::Matched)];
    state.counters["several"] = outcomes[static_cast<std::size_t>(import::MatchOutcome::SeveralProducts)];
    state.counters["duplicates"] = outcomes[static_cast<std::size_t>(import::MatchOutcome::Duplicate)];
}

void BM_ImportReadKeys(benchmark::State& state) {
    catalog::ConnectionSettings settings;
    settings.database = bench::catalogue(catalogueProducts);
    // Opened once before the loop, so connecting is not part of the measured time.
    catalog::Connection connection(settings);
    std::size_t products = 0;
    for (auto _ : state)
        products = import::readProductKeys(connection).size();
    state.counters["products"] = static_cast<double>(products);
}

} // namespace

QUELMORA_BENCHMARK(BM_ImportMatch)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_ImportReadKeys)->Unit(benchmark::kMillisecond);
