#pragma once

#include "images/ImageError.h"
#include "images/JpegErrorExit.h"

#include <jpeglib.h>

namespace quelmora::images {

// A libjpeg decompression whose errors jump to JpegErrorExit, destroyed with it.
struct JpegDecompression {
    jpeg_decompress_struct info{};
    JpegErrorExit errors{};

    JpegDecompression() { info.err = errors.install(); }
    ~JpegDecompression() { jpeg_destroy_decompress(&info); }
    JpegDecompression(const JpegDecompression&) = delete;
    JpegDecompression& operator=(const JpegDecompression&) = delete;
};

// "JPEG error #%d", with libjpeg's message code.
ImageError jpegError(int code);

} // namespace quelmora::images
