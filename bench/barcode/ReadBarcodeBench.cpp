// A 12-megapixel phone photo, 4000 x 3000 JPEG, read for barcodes from its file's bytes through the reader
// program, as an import reads it (one reader kept for picture after picture): with an EAN-13 taking a tenth
// of its width, and the same photo without.
#include "GuardedBenchmark.h"
#include "barcode/BarcodeSearch.h"
#include "seed/BarcodePhotos.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quelmora;

seed::PhotoRecipe phonePhoto(bool withBarcode) {
    seed::PhotoRecipe recipe;
    recipe.size = QSize(4000, 3000);
    recipe.background = 7;
    recipe.quality = 90;
    if (withBarcode) {
        seed::Label label;
        label.digits = "7891000315507";
        label.widthShare = 0.1;
        label.angle = 17;
        label.centreShare = QPointF(0.55, 0.45);
        recipe.labels = {label};
    }
    return recipe;
}

void readPhoto(benchmark::State& state, bool withBarcode) {
    const std::vector<std::uint8_t> jpeg = seed::barcodePhoto(phonePhoto(withBarcode)).jpeg;
    const barcode::BarcodeSearch search(QStringLiteral(QUELMORA_BARCODE_READER),
                                        barcode::BarcodeSearch::defaultTimeLimit,
                                        barcode::defaultReaderMemory, barcode::ReaderLife::ManyPictures);
    for (auto _ : state) {
        const barcode::BarcodeReading reading = search.search(jpeg);
        if (reading.barcodes.size() != (withBarcode ? 1u : 0u) || !reading.note.empty()) {
            state.SkipWithError(withBarcode ? "the barcode was not read" : "a barcode was read in none");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(jpeg.size()));
}

void BM_ReadBarcode12MP(benchmark::State& state) {
    readPhoto(state, true);
}

void BM_ReadBarcodeNone(benchmark::State& state) {
    readPhoto(state, false);
}

} // namespace

// The reading is done by another process: the time that counts is the time waited.
QUELMORA_BENCHMARK(BM_ReadBarcode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
QUELMORA_BENCHMARK(BM_ReadBarcodeNone)->Unit(benchmark::kMillisecond)->UseRealTime();
