#include "images/ExifOrientation.h"

#include <QTransform>
#include <libexif/exif-data.h>
#include <memory>
#include <optional>
#include <string_view>

namespace quelmora::images {
namespace {

constexpr std::uint8_t markerStart = 0xFF;
constexpr std::uint8_t startOfScan = 0xDA;
constexpr std::uint8_t app1 = 0xE1;
constexpr std::string_view exifHeader{"Exif\0\0", 6};

// The contents of the first APP1 segment that holds EXIF, looked for among the segments before the first
// scan.
std::optional<std::span<const std::uint8_t>> exifSegment(std::span<const std::uint8_t> jpeg) {
    // After the start of image, each segment is a marker and a big-endian length that counts itself; fill
    // bytes (0xFF) may come before a marker.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == markerStart) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == markerStart) {
            ++at;
            continue;
        }
        if (marker == startOfScan)
            break;
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const auto contents = jpeg.subspan(at + 4, length - 2);
        if (marker == app1 && contents.size() >= exifHeader.size() &&
            std::equal(exifHeader.begin(), exifHeader.end(), contents.begin(),
                       [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; }))
            return contents;
        at += 2 + length;
    }
    return std::nullopt;
}

struct ReleaseExif {
    void operator()(ExifData* data) const noexcept { exif_data_unref(data); }
};

} // namespace

Orientation jpegOrientation(std::span<const std::uint8_t> jpeg) {
    const auto segment = exifSegment(jpeg);
    if (!segment)
        return Orientation::Upright;
    const std::unique_ptr<ExifData, ReleaseExif> exif(exif_data_new());
    if (!exif)
        return Orientation::Upright;
    // Following the standard would add the tags it requires with default values: read only what is there.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), segment->data(), static_cast<unsigned int>(segment->size()));
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2)
        return Orientation::Upright;
    const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    if (value < 1 || value > 8)
        return Orientation::Upright;
    return static_cast<Orientation>(value);
}

QSize shownSize(QSize stored, Orientation orientation) {
    return orientation >= Orientation::Transposed ? stored.transposed() : stored;
}

QImage shownImage(const QImage& stored, Orientation orientation) {
    // Turns by quarters are exact in Qt: it rotates the pixels without resampling them.
    const auto turned = [](const QImage& image, qreal degrees) {
        return image.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
    case Orientation::Upright:
        break;
    case Orientation::Mirrored:
        return stored.mirrored(true, false);
    case Orientation::UpsideDown:
        return stored.mirrored(true, true);
    case Orientation::MirroredUpsideDown:
        return stored.mirrored(false, true);
    case Orientation::Transposed:
        return turned(stored.mirrored(true, false), 270);
    case Orientation::TurnedRight:
        return turned(stored, 90);
    case Orientation::Transversed:
        return turned(stored.mirrored(true, false), 90);
    case Orientation::TurnedLeft:
        return turned(stored, 270);
    }
    return stored;
}

} // namespace quelmora::images
