/*
 * Builds picture files in memory the way phones store them. For a JPEG, the bytes of an EXIF
 * orientation tag are laid out first and then spliced as an APP1 segment into an already encoded
 * file, whose pixels stay as they were. For HEIC, the picture is copied into a libheif image,
 * encoded into a context and written out to a vector. Error codes from libheif become exceptions,
 * and smart pointers free its objects when one is thrown.
 */
#include "seed/PhonePhotos.h"

#include "seed/SamplePictures.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <libheif/heif.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace quelmora::seed {
namespace {

// Appends integers in the byte order fixed at construction: 0x0112 as a u16 gives 12 01 for Intel
// and 01 12 for Motorola.
class Writer {
public:
    explicit Writer(ByteOrder order)
        : m_order(order) {}
    void u16(std::uint32_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    std::vector<std::uint8_t> bytes;

private:
    void put(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = m_order == ByteOrder::Intel ? 8 * i : 8 * (size - 1 - i);
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    ByteOrder m_order;
};

template <typename T, void (*Free)(T*)> struct HeifDeleter {
    void operator()(T* object) const noexcept { Free(object); }
};

// heif_image_release takes a pointer to const, so its type does not fit the deleter's parameter;
// this wrapper's does.
void releaseImage(heif_image* image) {
    heif_image_release(image);
}

void check(heif_error error) {
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("libheif: ") + error.message);
}

} // namespace

std::vector<std::uint8_t> exifWithOrientation(std::uint16_t value, ByteOrder order, std::uint16_t type) {
    // "Exif", two zeros, then the TIFF header, from which the offsets count.
    const std::uint8_t orderMark = order == ByteOrder::Intel ? 'I' : 'M';
    Writer tiff(order);
    tiff.bytes = {'E', 'x', 'i', 'f', 0, 0, orderMark, orderMark};
    tiff.u16(42);
    tiff.u32(8); // the first directory follows the header
    tiff.u16(1); // one entry
    tiff.u16(0x0112);
    tiff.u16(type);
    tiff.u32(1);
    // A value of up to four bytes is held in the entry itself, left-aligned.
    if (type == 3) {
        // For value 6 the four bytes are 06 00 00 00 in Intel order and 00 06 00 00 in Motorola
        // order; a u32 would put the Motorola 6 in the last byte.
        tiff.u16(value);
        tiff.u16(0);
    } else {
        tiff.u32(value);
    }
    tiff.u32(0); // no next directory
    return tiff.bytes;
}

std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg,
                                   const std::vector<std::uint8_t>& contents) {
    // The first segment follows the start of image: a marker, then a big-endian length that counts itself.
    const std::size_t first = 2;
    // A first segment of length 16 ends at 2 + 2 + 16 = 20, where the new one goes. at() throws
    // when the file is too short to hold the length.
    const std::size_t afterFirst =
        first + 2 + static_cast<std::size_t>(jpeg.at(first + 2) << 8 | jpeg.at(first + 3));
    // The length counts its own two bytes but not the marker. It has to fit in 16 bits, so
    // `contents` may hold at most 65533 bytes.
    const std::size_t length = contents.size() + 2;
    std::vector<std::uint8_t> segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), contents.begin(), contents.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(afterFirst), segment.begin(), segment.end());
    return jpeg;
}

std::vector<std::uint8_t> heicFile(const QImage& source, int exif) {
    heif_init(nullptr);
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image* created = nullptr;
    check(heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created));
    const std::unique_ptr<heif_image, HeifDeleter<heif_image, releaseImage>> picture(created);
    check(heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width(), image.height(), 8));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    const auto rowBytes = static_cast<std::size_t>(image.width()) * (alpha ? 4 : 3);
    // Rows are copied one by one because QImage and libheif may each pad them to a stride of their
    // own.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), rowBytes, plane + static_cast<std::ptrdiff_t>(y) * stride);

    const std::unique_ptr<heif_context, HeifDeleter<heif_context, heif_context_free>> context(
        heif_context_alloc());
    heif_encoder* found = nullptr;
    check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &found));
    const std::unique_ptr<heif_encoder, HeifDeleter<heif_encoder, heif_encoder_release>> encoder(found);
    check(heif_encoder_set_lossy_quality(encoder.get(), 95));
    const std::unique_ptr<heif_encoding_options,
                          HeifDeleter<heif_encoding_options, heif_encoding_options_free>>
        options(heif_encoding_options_alloc());
    // HEIF's orientation values are numbered like EXIF's 1 to 8, so a cast is enough.
    options->image_orientation = static_cast<heif_orientation>(exif);
    check(heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), nullptr));

    std::vector<std::uint8_t> file;
    // The lambda captures nothing, since libheif takes a plain C function; the vector reaches it
    // as the last argument of heif_context_write.
    heif_writer writer{1, [](heif_context*, const void* data, std::size_t size, void* out) {
                           const auto* bytes = static_cast<const std::uint8_t*>(data);
                           static_cast<std::vector<std::uint8_t>*>(out)->insert(
                               static_cast<std::vector<std::uint8_t>*>(out)->end(), bytes, bytes + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    check(heif_context_write(context.get(), &writer, &file));
    return file;
}

// An upright picture of 900 by 1200 is stored as 1200 by 900.
std::vector<std::uint8_t> phonePhoto(const QImage& upright) {
    // Tag 6 turns the stored picture a quarter clockwise to show it: it is stored a quarter anticlockwise.
    return withApp1(encodeJpeg(upright.transformed(QTransform().rotate(-90)), 85), exifWithOrientation(6));
}

} // namespace quelmora::seed
