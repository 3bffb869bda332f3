#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

namespace quelmora::images {

// How a camera says its picture is turned: EXIF's orientation, 1 (upright as stored) to 8. Even values are
// mirrored; from 5 on the stored rows are the shown columns.
enum class Orientation : std::uint8_t {
    Upright = 1,
    Mirrored = 2,
    UpsideDown = 3,
    MirroredUpsideDown = 4,
    Transposed = 5,
    TurnedRight = 6, // shown after a quarter turn clockwise
    Transversed = 7,
    TurnedLeft = 8, // shown after a quarter turn anticlockwise
};

// The orientation that the EXIF segment (APP1) of JPEG bytes gives in its first directory. Upright when
// there is none, when the value is outside 1 to 8, and when the segment or its tag is malformed.
Orientation jpegOrientation(std::span<const std::uint8_t> jpeg);

// The size that a picture of `stored` size shows at in `orientation`.
QSize shownSize(QSize stored, Orientation orientation);

// `stored` turned and mirrored as `orientation` says, so that it shows upright; the same image when Upright.
QImage shownImage(const QImage& stored, Orientation orientation);

} // namespace quelmora::images
