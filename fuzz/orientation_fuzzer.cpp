#include "images/ExifOrientation.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Any bytes as the start of a JPEG file: the EXIF orientation read from them is one of the eight, and a
// picture turned by it shows at the size that orientation gives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmora::images;
    const Orientation orientation = jpegOrientation(std::span(data, size));
    if (orientation < Orientation::Upright || orientation > Orientation::TurnedLeft)
        __builtin_trap();
    const QSize stored(3, 2);
    if (shownImage(QImage(stored, QImage::Format_RGB32), orientation).size() !=
        shownSize(stored, orientation))
        __builtin_trap();
    return 0;
}
