#pragma once

#include "catalog/PictureChange.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmora::barcode {
class BarcodeSearch;
}
namespace quelmora::catalog {
class Connection;
}

namespace quelmora::phone {

// What the phone's page answered to the questions an earlier try of the same photo got.
struct UploadAnswers {
    // "Reduzir e guardar?": yes.
    bool reduces = false;
    // "Guardar mesmo assim", to a photo that shows another product's barcode.
    bool storesDespiteBarcode = false;
    // The fingerprint of the product's picture the phone showed (empty for none), as the question or the
    // product's page named it; nothing when it does not say.
    std::optional<std::string> seen;
    // "Substituir?": yes, for the picture `seen`.
    bool replaces = false;
};

// What bounds a photo from a phone as it is stored, as the window's attach is bounded.
struct UploadConditions {
    std::uint64_t packetLimit = 0;       // the server's max_allowed_packet: the image text must fit
    std::optional<int> reduceLongerThan; // the user's setting "reduzir fotos maiores que N pixels"
    const barcode::BarcodeSearch* barcodeSearch = nullptr; // nothing: the photo is not searched
};

// How an upload ended, as the phone is answered: an HTTP status and its JSON, and, once a photo is stored,
// the change by which it is undone.
struct UploadOutcome {
    int status = 200;
    std::string json;
    std::optional<catalog::PictureChange> change;

    bool isStored() const { return status == 200; }
};

// Stores `file`, a photo from a phone, as the picture of the listed product `code`, on the way of the
// window's attach: its kind told by its first bytes, JPEG and BMP kept as they are, other kinds converted to
// an upright JPEG, reduced as the user's setting says, under the pixel caps. A question the phone must answer
// first (409) stores nothing: a photo over the packet limit, the replacement of a picture, a picture changed
// since the question, a photo that shows another product's barcode. The replaced picture is checked inside
// the store's transaction, so that nothing is replaced unseen. Raises the catalogue's DatabaseError; nothing
// is stored then either.
UploadOutcome storePhonePhoto(catalog::Connection& connection, int code, std::span<const std::uint8_t> file,
                              const UploadAnswers& answers, const UploadConditions& conditions);

// Undoes a phone's store, as the window's Ctrl+Z does: 200 once the previous picture is back, 409 when the
// product's picture changed since.
UploadOutcome undoPhonePhoto(catalog::Connection& connection, const catalog::PictureChange& change);

} // namespace quelmora::phone
