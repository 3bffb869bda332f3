#include "images/ImageError.h"
#include "images/ImageText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Image text as the window hands it over: shown in a control of the details page's size, then encoded again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmora::images;
    const QSize control(391, 453);
    try {
        const Picture picture =
            pictureFromBase64(std::string_view(reinterpret_cast<const char*>(data), size), control);
        picture.imageCovering(control);
        Base64FromGraphic(picture);
    } catch (const ImageError&) {
    }
    return 0;
}
