// Pictures of the formats that are converted before storing, from the file to the image text that is stored:
// read, decoded, made upright 8-bit sRGB on white, encoded as a JPEG of quality 90 and written as Base64.
#include "ConvertibleFiles.h"
#include "GuardedBenchmark.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 12-megapixel photo, as a phone or a camera takes it.
const QImage& photo() {
    static const QImage image = quelmora::seed::drawPhoto(21, 4000, 3000);
    return image;
}

std::filesystem::path writtenOnce(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = QDir::temp().filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

const std::filesystem::path& png12MP() {
    static const auto file =
        writtenOnce("quelmora-convert-bench.png", quelmora::testfiles::writtenByQt(photo(), "png"));
    return file;
}

const std::filesystem::path& heic12MP() {
    static const auto file = writtenOnce("quelmora-convert-bench.heic", quelmora::seed::heicFile(photo()));
    return file;
}

void BM_AttachConverted(benchmark::State& state, const std::filesystem::path& (*photoFile)()) {
    const std::filesystem::path& file = photoFile();
    for (auto _ : state) {
        const std::string text =
            quelmora::images::Base64FromGraphic(quelmora::images::loadPictureForStoring(file));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

} // namespace

QUELMORA_BENCHMARK_CAPTURE(BM_AttachConverted, png_12MP, &png12MP)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK_CAPTURE(BM_AttachConverted, heic_12MP, &heic12MP)->Unit(benchmark::kMillisecond);
