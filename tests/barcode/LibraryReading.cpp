/*
 * Decodes a JPEG into one grey picture, shrinks it where needed, and has a forked child run ZXing
 * on it. The digits come back through a pipe as text, one number a line, and the parent splits
 * them into a vector. Only when the first child fails does a second one run the single-result
 * call.
 */
#include "LibraryReading.h"

#include "barcode/GreyPicture.h"
#include "barcode/ZxingReading.h"
#include "images/JpegDecoder.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace quelmora::testfiles {
namespace {

// The digits of the product barcodes among `results`, one a line.
std::string digitLines(const ZXing::Results& results) {
    std::string lines;
    for (const ZXing::Result& result : results)
        if (const std::optional<barcode::ProductBarcode> barcode = barcode::productBarcodeOf(result))
            lines += barcode->digits + '\n';
    return lines;
}

// What `read` gives, run in a child process; nullopt when the child ends otherwise (ZXing fails assertions on
// some pictures), which leaves this process alone.
template <typename Read> std::optional<std::string> inChildProcess(Read read) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // What the library says as it fails is of no use here.
        std::freopen("/dev/null", "w", stderr);
        const std::string answer = read();
        const bool written =
            write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        // _exit skips the exit handlers and stdio buffers that fork copied from the parent. A
        // short write counts as failure, so a cut-off answer is not taken for a whole one.
        _exit(written ? 0 : 1);
    }
    // While the parent holds a write end, the loop below cannot see the end of the data. Reading
    // comes before waitpid, so a child with a long answer does not block on a full pipe.
    close(pipeEnds[1]);
    std::string answer;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

} // namespace

std::vector<std::string> libraryAloneDigits(std::span<const std::uint8_t> file) {
    QImage grey = images::decodeJpeg(file, images::fullScale).convertToFormat(QImage::Format_Grayscale8);
    const double pixels = static_cast<double>(grey.width()) * grey.height();
    if (pixels > barcode::GreyPicture::searchPixels) {
        // Rounding up to a whole factor stays within the limit: for 4000 x 3000 and two million
        // pixels, 2.45 becomes 3, giving 1333 x 1000.
        const double factor = std::ceil(std::sqrt(pixels / barcode::GreyPicture::searchPixels));
        grey = grey.scaled(static_cast<int>(grey.width() / factor), static_cast<int>(grey.height() / factor),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    const auto hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                        ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE);
    std::optional<std::string> lines =
        inChildProcess([&] { return digitLines(ZXing::ReadBarcodes(view, hints)); });
    // An empty string means that the library ran and found nothing, which is an answer and needs
    // no second try.
    if (!lines)
        lines = inChildProcess([&] { return digitLines({ZXing::ReadBarcode(view, hints)}); });
    std::vector<std::string> digits;
    for (std::size_t start = 0, end; lines && (end = lines->find('\n', start)) != std::string::npos;
         start = end + 1)
        digits.push_back(lines->substr(start, end - start));
    return digits;
}

} // namespace quelmora::testfiles
