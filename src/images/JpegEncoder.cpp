#include "images/JpegEncoder.h"

#include "images/ImageError.h"
#include "images/JpegDecompression.h"
#include "images/JpegErrorExit.h"

#include <cstdlib>
#include <string>

namespace quelmora::images {
namespace {

// Gives the pixel row `y` of the picture to compress, `components` bytes a pixel.
using RowSource = std::function<const std::uint8_t*(int y)>;

// One compression into memory; its destructor releases libjpeg's memory and the output whichever step
// failed.
struct Compression {
    jpeg_compress_struct info{};
    JpegErrorExit errors{};
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;

    Compression() { info.err = errors.install(); }
    ~Compression() {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;
};

// Runs libjpeg with the error exit armed; the caller turns a false result into an exception.
bool compress(Compression& c, int width, int height, int components, J_COLOR_SPACE space,
              const std::function<void(jpeg_compress_struct&)>& configure, const RowSource& rowAt) noexcept {
    if (setjmp(c.errors.jump) != 0)
        return false;
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.output, &c.outputSize);
    c.info.image_width = static_cast<JDIMENSION>(width);
    c.info.image_height = static_cast<JDIMENSION>(height);
    c.info.input_components = components;
    c.info.in_color_space = space;
    jpeg_set_defaults(&c.info);
    configure(c.info);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // libjpeg takes rows as writable pointers but only reads them.
        JSAMPROW rows[] = {const_cast<JSAMPLE*>(rowAt(static_cast<int>(c.info.next_scanline)))};
        jpeg_write_scanlines(&c.info, rows, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

std::vector<std::uint8_t> compressRows(int width, int height, int components, J_COLOR_SPACE space,
                                       const std::function<void(jpeg_compress_struct&)>& configure,
                                       const RowSource& rowAt) {
    Compression c;
    if (!compress(c, width, height, components, space, configure, rowAt))
        throw jpegError(c.errors.manager.msg_code);
    return {c.output, c.output + c.outputSize};
}

} // namespace

std::vector<std::uint8_t> encodeJpeg(const QImage& image, int quality) {
    // RGB32 is BGRX in memory, which libjpeg-turbo reads as it is, one row straight from the image.
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    return compressRows(
        rgb.width(), rgb.height(), 4, JCS_EXT_BGRX,
        [quality](jpeg_compress_struct& info) { jpeg_set_quality(&info, quality, TRUE); },
        [&rgb](int y) { return rgb.constScanLine(y); });
}

std::vector<std::uint8_t> compressJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                       const std::function<void(jpeg_compress_struct&)>& configure,
                                       const std::function<void(int y, std::uint8_t* row)>& fillRow) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    return compressRows(width, height, components, space, configure, [&](int y) {
        fillRow(y, row.data());
        return row.data();
    });
}

} // namespace quelmora::images
