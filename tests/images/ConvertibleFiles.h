#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <cstdint>
#include <vector>

// Picture files of the formats that are converted to JPEG, made here from pictures the tests draw.
namespace quelmora::testfiles {

// `image` written by Qt's writer for `format` ("png", "webp", "tiff"), with the orientation `transformation`
// recorded in the file where the format carries one.
std::vector<std::uint8_t>
writtenByQt(const QImage& image, const char* format,
            QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone);

// An animated GIF of `frames`, each of at most four colours, all of one size.
std::vector<std::uint8_t> animatedGif(const std::vector<QImage>& frames);

// The start of a PNG file: its signature and a valid header chunk claiming `width` x `height` 8-bit RGBA
// pixels, then a little of an image data chunk.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height);

} // namespace quelmora::testfiles
