#include "barcode/JpegLuminance.h"

#include "images/ImageError.h"
#include "images/JpegDecoder.h"
#include "images/JpegDecompression.h"
#include "images/PictureLimits.h"

#include <algorithm>
#include <jerror.h>
#include <string>

namespace quelmora::barcode {
namespace {

using images::ImageError;

using images::jpegError;

bool isCmyk(J_COLOR_SPACE space) {
    return space == JCS_CMYK || space == JCS_YCCK;
}

// The functions below run libjpeg with the error exit armed and keep only trivial locals; the caller turns a
// false result into an exception.

bool readHeader(images::JpegDecompression& d, std::span<const std::uint8_t> bytes, int scale) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = images::maxJpegWorkingMemory;
    // Fails at once on empty bytes, so it must come after the error exit is armed.
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.scale_num = static_cast<unsigned>(scale);
    d.info.scale_denom = images::fullScale;
    if (!isCmyk(d.info.jpeg_color_space))
        d.info.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

// Starts decompression and narrows it to the columns of `columns`, which libjpeg widens to whole blocks:
// `firstColumn` and `width` come back as the columns each row will hold.
bool startColumns(images::JpegDecompression& d, JDIMENSION& firstColumn, JDIMENSION& width) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_start_decompress(&d.info);
    if (firstColumn != 0 || width != d.info.output_width)
        jpeg_crop_scanline(&d.info, &firstColumn, &width);
    return true;
}

// Skips to row `top`, then decodes `height` rows of `rowWidth` pixels into `row`, one at a time, and hands
// each to `keep`, which copies the part it needs.
template <typename Keep>
bool decodeRows(images::JpegDecompression& d, int top, int height, std::uint8_t* row, Keep&& keep) noexcept {
    if (setjmp(d.errors.jump) != 0)
        return false;
    if (top > 0)
        jpeg_skip_scanlines(&d.info, static_cast<JDIMENSION>(top));
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&d.info, rows, 1);
        keep(y);
    }
    // Rows below the region are left undecoded.
    jpeg_abort_decompress(&d.info);
    return true;
}

} // namespace

QImage decodeJpegLuminance(std::span<const std::uint8_t> jpeg, int scale, QRect region) {
    images::JpegDecompression d;
    if (!readHeader(d, jpeg, scale))
        throw jpegError(d.errors.manager.msg_code);
    if (std::int64_t{d.info.image_width} * d.info.image_height >
        images::maxJpegPixelsPerByte * static_cast<std::int64_t>(jpeg.size()))
        throw jpegError(JERR_INPUT_EOF);
    const QRect whole(0, 0, static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height));
    const QRect wanted = region.isNull() ? whole : region.intersected(whole);
    if (std::int64_t{whole.width()} * whole.height() > images::maxShownPixels)
        throw jpegError(JERR_IMAGE_TOO_BIG);
    if (wanted.isEmpty())
        return QImage(0, 0, QImage::Format_Grayscale8);
    if (isCmyk(d.info.jpeg_color_space))
        return images::decodeJpeg(jpeg, scale).copy(wanted).convertToFormat(QImage::Format_Grayscale8);

    QImage grey(wanted.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        throw jpegError(JERR_OUT_OF_MEMORY);
    auto firstColumn = static_cast<JDIMENSION>(wanted.left());
    auto width = static_cast<JDIMENSION>(wanted.width());
    if (!startColumns(d, firstColumn, width))
        throw jpegError(d.errors.manager.msg_code);
    // One byte a pixel is all the rows below make room for.
    if (d.info.output_components != 1)
        throw jpegError(JERR_CONVERSION_NOTIMPL);
    // The row libjpeg writes spans whole blocks around the wanted columns.
    QImage row(static_cast<int>(width), 1, QImage::Format_Grayscale8);
    if (row.isNull())
        throw jpegError(JERR_OUT_OF_MEMORY);
    const int skip = wanted.left() - static_cast<int>(firstColumn);
    std::uint8_t* rowBits = row.bits();
    const auto keep = [&](int y) { std::copy_n(rowBits + skip, wanted.width(), grey.scanLine(y)); };
    if (!decodeRows(d, wanted.top(), wanted.height(), rowBits, keep))
        throw jpegError(d.errors.manager.msg_code);
    return grey;
}

} // namespace quelmora::barcode
