/*
 * Turns the bytes of a HEIF file into a QImage of 8 bits a channel, tagged with the colour space
 * the file names. The path runs from context to primary image handle to decoded plane to copied
 * QImage, and a size test on the handle stops huge pictures before the decode. Each libheif object
 * goes into a unique_ptr with its own deleter, so a throw at a later step releases what earlier
 * steps made. Failures surface as the not-valid or too-large error for HEIF.
 */
#include "images/ConvertibleDecoders.h"

#include <QColorSpace>
#include <libheif/heif.h>
#include <memory>

namespace quelmora::images {
namespace {

struct FreeContext {
    void operator()(heif_context* context) const noexcept { heif_context_free(context); }
};
struct ReleaseHandle {
    void operator()(const heif_image_handle* handle) const noexcept { heif_image_handle_release(handle); }
};
struct ReleaseImage {
    void operator()(const heif_image* image) const noexcept { heif_image_release(image); }
};
struct FreeOptions {
    void operator()(heif_decoding_options* options) const noexcept { heif_decoding_options_free(options); }
};
struct FreeNclx {
    void operator()(heif_color_profile_nclx* profile) const noexcept {
        heif_nclx_color_profile_free(profile);
    }
};

// libheif's decoders register once for the whole process, and stay.
void initialiseLibheif() {
    // A function-local static makes concurrent first callers wait until the single heif_init has
    // returned.
    [[maybe_unused]] static const heif_error initialised = heif_init(nullptr);
}

// Turns each libheif failure into the same not-valid error, so libheif's own code and message go
// no further.
void check(heif_error error) {
    if (error.code != heif_error_Ok)
        throw notValidError(FileFormat::Heif);
}

// The colour space the picture names: an ICC profile, or Display P3 by its primaries (phones write either);
// none leaves sRGB.
QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        // The buffer must have its full size before the next call, which writes into it without
        // being told its length.
        QByteArray profile(static_cast<qsizetype>(heif_image_handle_get_raw_color_profile_size(handle)),
                           '\0');
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            return QColorSpace::fromIccProfile(profile);
        // An invalid QColorSpace is the "no profile" answer; opaqueSrgb then skips conversion and
        // takes the pixels as sRGB.
        return {};
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok)
        return {};
    // libheif allocated the profile for the caller, so it needs freeing on both returns below.
    const std::unique_ptr<heif_color_profile_nclx, FreeNclx> owned(nclx);
    if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
        return QColorSpace(QColorSpace::DisplayP3);
    return {};
}

} // namespace

QImage decodeHeif(std::span<const std::uint8_t> file) {
    initialiseLibheif();
    const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
    if (!context)
        throw notValidError(FileFormat::Heif);
    // The context keeps pointing into `file`, so those bytes must stay valid until the context is
    // freed when this function returns.
    check(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr));
    heif_image_handle* primary = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &primary));
    const std::unique_ptr<const heif_image_handle, ReleaseHandle> handle(primary);

    // The handle's size is the shown one, after rotation and cropping, and comes before any decoding.
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (!isWithinShownPixels(size))
        throw tooLargeError(FileFormat::Heif, size);

    // Read once because it picks both the chroma libheif writes and the QImage format below. The
    // two must agree: 3 bytes a pixel without alpha, 4 with it.
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
    if (!options)
        throw notValidError(FileFormat::Heif);
    // Deeper channels are brought down to 8 bits, as the one-byte channels of the formats below
    // need.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                            hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    const std::unique_ptr<const heif_image, ReleaseImage> image(decoded);

    // Rows may be padded: 5 RGB pixels take 15 bytes, but with a stride of 16 the next row starts
    // a byte later, so QImage is given the stride.
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded image is measured again, since the view below trusts these numbers for how far
    // it reads into the plane.
    const QSize decodedSize(heif_image_get_width(image.get(), heif_channel_interleaved),
                            heif_image_get_height(image.get(), heif_channel_interleaved));
    if (plane == nullptr || decodedSize.isEmpty() || !isWithinShownPixels(decodedSize))
        throw notValidError(FileFormat::Heif);
    const QImage::Format format = !hasAlpha ? QImage::Format_RGB888
                                  : heif_image_handle_is_premultiplied_alpha(handle.get())
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // A view of libheif's plane, copied before the plane is released.
    QImage result = QImage(plane, decodedSize.width(), decodedSize.height(), stride, format).copy();
    if (result.isNull())
        throw notValidError(FileFormat::Heif);
    // Only tags the image; the pixel values stay as decoded until opaqueSrgb converts them.
    result.setColorSpace(colourSpaceOf(handle.get()));
    return result;
}

} // namespace quelmora::images
