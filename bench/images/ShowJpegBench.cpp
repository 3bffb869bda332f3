#include "BarePaths.h"
#include "GuardedBenchmark.h"
#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/JpegDecoder.h"
#include "seed/SamplePictures.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

const QSize control(391, 453);

const std::vector<std::uint8_t>& photoJpeg() {
    static const std::vector<std::uint8_t> bytes =
        quelmora::seed::encodeJpeg(quelmora::seed::drawPhoto(12, 4000, 3000), 90);
    return bytes;
}

// Image text of a 12-megapixel photo to the picture the control shows, decoded to cover the control.
void BM_ShowJpeg12MP(benchmark::State& state) {
    const std::string text = quelmora::images::EncodeBase64(photoJpeg());
    for (auto _ : state) {
        const auto picture = quelmora::images::pictureFromBase64(text, control);
        benchmark::DoNotOptimize(picture.imageCovering(control).constBits());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * photoJpeg().size()));
}

// libjpeg-turbo on its own: the same bytes at the same DCT scale into one reused buffer.
void BM_ScaledDecodeBare(benchmark::State& state) {
    const auto& bytes = photoJpeg();
    std::vector<std::uint8_t> pixels;
    for (auto _ : state)
        quelmora::bench::decodeScaledJpeg(bytes, control, pixels);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

QUELMORA_BENCHMARK(BM_ShowJpeg12MP)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_ScaledDecodeBare)->Unit(benchmark::kMillisecond);
