// How many barcodes are read right, end to end through the reader program: in a few hundred 12-megapixel
// photos mixing every distortion the tests use (any angle, bars 8% to 40% of the width, perspective, blur,
// noise, JPEG quality 60 to 95), and in sets of pictures of each kind that readers find hard (small web
// pictures, blur, low contrast, glare, labels round a can, heavy JPEG), where ZXing-C++ on its own reads the
// same pictures beside it. read_rate: the mix's share read with the right digits, placed over the bars;
// read_rate_<set> and library_read_rate_<set>: each set's share read by the reader and by the library
// alone; wrong_reads: barcodes the reader read with other digits, in all of them, which are worse than none.
// Only the reader's reading is timed.
#include "GuardedBenchmark.h"
#include "LibraryReading.h"
#include "barcode/BarcodeSearch.h"
#include "seed/BarcodePhotos.h"
#include "seed/HardBarcodePictures.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace quelmora;

constexpr int photoCount = 300;
constexpr std::uint32_t mixSeed = 2024;
constexpr int hardSetCount = 40;
constexpr std::uint32_t hardSeed = 2026;

void BM_BarcodeAccuracy(benchmark::State& state) {
    const std::vector<seed::PhotoRecipe> recipes = seed::distortionMix(mixSeed, photoCount);
    const barcode::BarcodeSearch search(QStringLiteral(QUELMORA_BARCODE_READER),
                                        barcode::BarcodeSearch::defaultTimeLimit,
                                        barcode::defaultReaderMemory, barcode::ReaderLife::ManyPictures);
    int read = 0;
    int wrong = 0;
    std::map<seed::HardKind, std::pair<int, int>> hardReads; // by the reader, by the library alone
    for (auto _ : state) {
        for (const seed::PhotoRecipe& recipe : recipes) {
            state.PauseTiming();
            const seed::BarcodePhoto photo = seed::barcodePhoto(recipe);
            const std::string& digits = recipe.labels[0].digits;
            state.ResumeTiming();
            const barcode::BarcodeReading reading = search.search(photo.jpeg);
            for (const barcode::ProductBarcode& barcode : reading.barcodes) {
                if (barcode.digits != digits)
                    ++wrong;
                else if (seed::placeContains(barcode.place, photo.barCentres[0]))
                    ++read;
            }
        }
        for (const seed::HardKind kind : seed::hardKinds) {
            auto& [readerRead, libraryRead] = hardReads[kind];
            for (const seed::PhotoRecipe& recipe : seed::hardRecipes(kind, hardSeed, hardSetCount)) {
                state.PauseTiming();
                const seed::BarcodePhoto photo = seed::barcodePhoto(recipe);
                const std::string digits = seed::digitsRead(recipe.labels[0]);
                const std::vector<std::string> library = testfiles::libraryAloneDigits(photo.jpeg);
                libraryRead += std::count(library.begin(), library.end(), digits) > 0;
                state.ResumeTiming();
                const barcode::BarcodeReading reading = search.search(photo.jpeg);
                for (const barcode::ProductBarcode& barcode : reading.barcodes) {
                    if (barcode.digits != digits)
                        ++wrong;
                    else
                        ++readerRead;
                }
            }
        }
    }
    const double pictures = static_cast<double>(state.iterations()) * hardSetCount;
    for (const auto& [kind, reads] : hardReads) {
        const std::string name(seed::hardKindName(kind));
        state.counters["read_rate_" + name] = reads.first / pictures;
        state.counters["library_read_rate_" + name] = reads.second / pictures;
    }
    const double photos = static_cast<double>(state.iterations()) * photoCount;
    state.counters["read_rate"] = read / photos;
    state.counters["wrong_reads"] = wrong;
    state.counters["photos"] = photos;
}

} // namespace

QUELMORA_BENCHMARK(BM_BarcodeAccuracy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
