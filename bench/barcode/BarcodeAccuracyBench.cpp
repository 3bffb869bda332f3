// How many barcodes are read right in a few hundred 12-megapixel photos mixing every distortion the tests
// use (any angle, bars 8% to 40% of the width, perspective, blur, noise, JPEG quality 60 to 95), end to end
// through the reader program. read_rate: the share read with the right digits, placed over the bars;
// wrong_reads: barcodes read with other digits, which are worse than none. Only the reading is timed.
#include "GuardedBenchmark.h"
#include "barcode/BarcodeSearch.h"
#include "seed/BarcodePhotos.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quelmora;

constexpr int photoCount = 300;
constexpr std::uint32_t mixSeed = 2024;

void BM_BarcodeAccuracy(benchmark::State& state) {
    const std::vector<seed::PhotoRecipe> recipes = seed::distortionMix(mixSeed, photoCount);
    const barcode::BarcodeSearch search(QStringLiteral(QUELMORA_BARCODE_READER),
                                        barcode::BarcodeSearch::defaultTimeLimit);
    int read = 0;
    int wrong = 0;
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
    }
    const double photos = static_cast<double>(state.iterations()) * photoCount;
    state.counters["read_rate"] = read / photos;
    state.counters["wrong_reads"] = wrong;
    state.counters["photos"] = photos;
}

} // namespace

QUELMORA_BENCHMARK(BM_BarcodeAccuracy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
