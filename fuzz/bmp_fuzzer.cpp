#include "images/BmpCodec.h"
#include "images/ImageError.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Whatever the reader accepts, the writer must write in a form the reader takes back as the same image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmora::images;
    Bitmap bitmap;
    try {
        bitmap = readBmp(std::span(data, size));
    } catch (const ImageError&) {
        return 0;
    }
    const Bitmap again = readBmp(writeBmp(bitmap));
    if (again.image != bitmap.image)
        __builtin_trap();
    return 0;
}
