#include "images/JpegDecoder.h"

#include "images/ImageError.h"
#include "images/JpegDecompression.h"
#include "images/PictureLimits.h"

#include <algorithm>
#include <jerror.h>
#include <string>

namespace quelmora::images {
namespace {

// One decompression; its destructor releases libjpeg's memory whichever step failed.

// The error libjpeg raised in `d`.
ImageError errorOf(const JpegDecompression& d) {
    return jpegError(d.errors.manager.msg_code);
}

bool isCmyk(J_COLOR_SPACE space) {
    return space == JCS_CMYK || space == JCS_YCCK;
}

// The functions below run libjpeg with the error exit armed; the callers turn a false result into an
// exception.

bool readHeader(JpegDecompression& d, std::span<const std::uint8_t> bytes) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = maxJpegWorkingMemory;
    // Fails at once on empty bytes, so it must come after the error exit is armed.
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool chooseOutput(JpegDecompression& d, int scale) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    d.info.scale_num = static_cast<unsigned>(scale);
    d.info.scale_denom = fullScale;
    // BGRX is QImage's RGB32 in memory; libjpeg can't turn CMYK into RGB, so that is converted afterwards.
    d.info.out_color_space = isCmyk(d.info.jpeg_color_space) ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

bool decodeRows(JpegDecompression& d, std::uint8_t* bits, qsizetype bytesPerLine) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_start_decompress(&d.info);
    constexpr JDIMENSION rowsPerCall = 16;
    JSAMPROW rows[rowsPerCall];
    while (d.info.output_scanline < d.info.output_height) {
        const JDIMENSION count = std::min(rowsPerCall, d.info.output_height - d.info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + static_cast<qsizetype>(d.info.output_scanline + i) * bytesPerLine;
        jpeg_read_scanlines(&d.info, rows, count);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Adobe writes CMYK inverted (0 is full ink), and most CMYK JPEGs come from Adobe software.
void convertCmykToRgb(QImage& image, bool adobeInverted) {
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* ink = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, ink += 4) {
            auto channel = [&](int i) {
                const int c = adobeInverted ? ink[i] : 255 - ink[i];
                const int k = adobeInverted ? ink[3] : 255 - ink[3];
                return c * k / 255;
            };
            pixel[x] = qRgb(channel(0), channel(1), channel(2));
        }
    }
}

} // namespace

QSize readJpegSize(std::span<const std::uint8_t> bytes) {
    JpegDecompression d;
    if (!readHeader(d, bytes))
        throw errorOf(d);
    return {static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
}

QImage decodeJpeg(std::span<const std::uint8_t> bytes, int scale) {
    JpegDecompression d;
    if (!readHeader(d, bytes))
        throw errorOf(d);
    // Decoding works through every block the header claims, and a progressive picture keeps them all.
    if (std::int64_t{d.info.image_width} * d.info.image_height >
        maxJpegPixelsPerByte * static_cast<std::int64_t>(bytes.size()))
        throw jpegError(JERR_INPUT_EOF);
    if (!chooseOutput(d, scale))
        throw errorOf(d);
    const auto width = static_cast<std::int64_t>(d.info.output_width);
    const auto height = static_cast<std::int64_t>(d.info.output_height);
    if (width * height > maxShownPixels)
        throw jpegError(JERR_IMAGE_TOO_BIG);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        throw jpegError(JERR_OUT_OF_MEMORY);
    if (!decodeRows(d, image.bits(), image.bytesPerLine()))
        throw errorOf(d);
    if (d.info.out_color_space == JCS_CMYK)
        convertCmykToRgb(image, d.info.saw_Adobe_marker);
    return image;
}

int coveringScale(QSize image, QSize display) {
    const auto scaled = [](int side, int scale) { return (static_cast<std::int64_t>(side) * scale + 7) / 8; };
    for (int scale = 1; scale < fullScale; ++scale)
        if (scaled(image.width(), scale) >= display.width() &&
            scaled(image.height(), scale) >= display.height())
            return scale;
    return fullScale;
}

ImageError jpegError(int code) {
    return ImageError("JPEG error #" + std::to_string(code));
}

} // namespace quelmora::images
