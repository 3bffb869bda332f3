#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/JpegDecoder.h"
#include "seed/SamplePictures.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <jpeglib.h>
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
    const int scale = quelmora::images::coveringScale(QSize(4000, 3000), control);
    std::vector<JSAMPLE> row;
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.scale_num = static_cast<unsigned>(scale);
        info.scale_denom = 8;
        jpeg_start_decompress(&info);
        row.resize(static_cast<std::size_t>(info.output_width) *
                   static_cast<std::size_t>(info.output_components));
        JSAMPROW rows[] = {row.data()};
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows, 1);
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_ShowJpeg12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledDecodeBare)->Unit(benchmark::kMillisecond);
