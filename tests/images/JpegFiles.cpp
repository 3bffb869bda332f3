#include "JpegFiles.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace quelmora::testfiles {

std::vector<std::uint8_t>
encodeFourComponentJpeg(int width, int height, InkForm form, bool adobeMarker,
                        const std::function<std::array<std::uint8_t, 4>(int, int)>& stored) {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 4;
    compressor.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&compressor);
    jpeg_set_colorspace(&compressor, form == InkForm::Ycck ? JCS_YCCK : JCS_CMYK);
    for (int i = 0; i < compressor.num_components; ++i)
        compressor.comp_info[i].h_samp_factor = compressor.comp_info[i].v_samp_factor = 1;
    // Set after the colour space, which turns the marker on for both four-component forms.
    compressor.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&compressor, 100, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    while (compressor.next_scanline < compressor.image_height) {
        for (int x = 0; x < width; ++x) {
            const auto inks = stored(x, static_cast<int>(compressor.next_scanline));
            std::copy(inks.begin(), inks.end(), row.begin() + 4 * x);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

} // namespace quelmora::testfiles
