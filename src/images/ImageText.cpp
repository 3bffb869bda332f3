#include "images/ImageText.h"

#include "images/Base64.h"
#include "images/BmpCodec.h"
#include "images/ImageError.h"

namespace quelmora::images {

std::string Base64FromGraphic(const Picture& picture) {
    // A JPEG's own bytes are encoded where the picture keeps them, without a copy of megabytes.
    if (const JpegPicture* jpeg = picture.jpeg())
        return EncodeBase64(jpeg->bytes());
    return EncodeBase64(picture.fileBytes());
}

Picture pictureFromBase64(std::string_view text, QSize display) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(DecodeBase64(text));
    try {
        JpegPicture jpeg(bytes);
        // Decoding also fails when there are no bytes at all, which sends them to the BMP reader.
        jpeg.imageCovering(display);
        return Picture(std::move(jpeg));
    } catch (const ImageError&) {
        return Picture(readBmp(*bytes));
    }
}

} // namespace quelmora::images
