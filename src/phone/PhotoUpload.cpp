/*
 * Turns a photo sent by a phone into the picture of a product, or into the question or refusal the
 * phone gets instead. storePhonePhoto() checks the product and the file, starts the barcode search
 * beside the conversion, and hands the finished picture to storeInProduct(), whose callbacks can
 * still hold the store back. Nothing is remembered between tries: a question ends the call with
 * 409, and the phone sends the whole photo again with its answers. A store returns the change that
 * undoPhonePhoto() takes to put things back.
 */
#include "phone/PhotoUpload.h"

#include "barcode/BarcodeSearch.h"
#include "catalog/PictureStore.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "images/Base64.h"
#include "images/FileFormat.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegPicture.h"
#include "images/PictureFile.h"
#include "images/StoringBounds.h"
#include "import/OtherProductShown.h"
#include "phone/JsonText.h"
#include "phone/PhoneCatalog.h"

#include <algorithm>
#include <future>
#include <memory>
#include <variant>

namespace quelmora::phone {
namespace {

// A store that did not go on, because the phone must answer a question first.
struct Withheld {};

// 4400000 as 4.400.000.
std::string bytesText(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right, so an inserted point does not shift the places still to come: 1234567
    // gets one at 4, then at 1, and stops at -2. The index is signed so that it can pass below
    // zero, and `at > 0` keeps a point from leading, as 123 starts at 0.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

std::string productName(const PhoneProduct& product) {
    return std::to_string(product.code) + " – " + product.description;
}

// Carries no change, so the caller has nothing to undo after a refusal.
UploadOutcome refusal(int status, std::string_view message) {
    return {.status = status, .json = errorJson(message), .change = std::nullopt};
}

// 409 with {"pergunta":..,"texto":..,"vista":..}: what the phone asks its user before it sends the photo
// again with the answer; `seen`, the fingerprint of the picture the question is about.
UploadOutcome question(std::string_view name, std::string_view text, std::string_view seen = {}) {
    // `vista` is empty for the questions that are not about the product's current picture. For the
    // others the phone sends it back as UploadAnswers::seen, which ties its yes to that one
    // picture.
    return {.status = 409,
            .json = "{\"pergunta\":" + jsonString(name) + ",\"texto\":" + jsonString(text) +
                    ",\"vista\":" + jsonString(seen) + "}",
            .change = std::nullopt};
}

// The picture `file` is stored as, within the user's setting and the server's packet limit; otherwise the
// question or the refusal the phone gets.
std::variant<images::Picture, UploadOutcome> pictureToStore(std::vector<std::uint8_t> file,
                                                            const UploadAnswers& answers,
                                                            const UploadConditions& conditions) {
    // The bytes are moved, not copied, into shared ownership. An unreadable photo raises
    // ImageError, which storePhonePhoto() turns into a 422.
    images::Picture picture =
        images::pictureForStoring(std::make_shared<const std::vector<std::uint8_t>>(std::move(file)));
    // The user's setting is applied without asking, and before the packet limit is measured, so a
    // photo it makes small enough raises no question.
    if (auto reduced = images::reductionBySetting(picture, conditions.reduceLongerThan))
        picture = images::jpegPicture(std::move(reduced->jpeg));
    // The limit is held against the Base64 text, not the file: three bytes take at least four
    // characters, so a file of 3.300.000 bytes needs 4.400.000 and can fail a limit that the file
    // itself is under.
    images::PacketFit fit = images::packetFitOf(picture, conditions.packetLimit);
    if (fit.fits())
        return picture;
    const std::string tooLarge = "A foto tem " + bytesText(fit.fileBytes) + " bytes, que em texto ocupam " +
                                 bytesText(fit.textBytes) + " bytes, e o servidor aceita no máximo " +
                                 bytesText(fit.packetLimit) + " bytes.";
    // Without a reduction that fits, no answer from the phone could help, so this is a refusal and
    // not a question.
    if (!fit.reduction)
        return refusal(413, tooLarge + " Nem reduzida ela cabe; nada foi guardado.");
    // The reduction is already made here, which is how the question can give its exact size. It is
    // dropped with the question and made again when the photo comes back with `reduces`.
    if (!answers.reduces)
        return question("reduzir",
                        tooLarge + " Reduzida para " + std::to_string(fit.reduction->size.width()) + "×" +
                            std::to_string(fit.reduction->size.height()) + " pixels, em JPEG, ela ocupará " +
                            bytesText(images::encodedLength(fit.reduction->jpeg.size())) +
                            " bytes em texto. Reduzir e guardar?");
    return images::jpegPicture(std::move(fit.reduction->jpeg));
}

// A row whose text is NULL or empty counts as having no picture, so filling it replaces nothing.
bool holdsAPicture(const catalog::StoredPictureRow& row) {
    return row.text && !row.text->empty();
}

// Whether the product's picture, read locked inside the store's transaction, is the one the phone saw and
// agreed to replace; otherwise the question it gets.
std::optional<UploadOutcome> replacementQuestion(const std::optional<catalog::StoredPictureRow>& before,
                                                 const UploadAnswers& answers, const PhoneProduct& product) {
    // With no picture there now, nothing can be lost, so the store goes on even if the phone saw
    // one that has since been removed.
    if (!before || !holdsAPicture(*before))
        return std::nullopt;
    const std::string current = before->digest.value_or("");
    // Tested before `replaces`, so that a yes given for one picture does not carry over to
    // another. With `seen` A and B now stored, the phone is asked again and told B; only a new try
    // with `seen` B and `replaces` gets through. An empty `seen`, for a product shown without a
    // picture, is caught here too once one has been stored.
    if (answers.seen && *answers.seen != current)
        return question("mudou",
                        "A foto do produto " + productName(product) +
                            " mudou enquanto isso, talvez por outro celular. Substituir a foto atual?",
                        current);
    // A `replaces` without `seen` is not enough, because it does not say which picture was agreed
    // to.
    if (!answers.seen || !answers.replaces)
        return question("substituir", "O produto " + productName(product) + " já tem uma foto. Substituir?",
                        current);
    return std::nullopt;
}

// The question a photo that shows another product's barcode gets, once the search has answered.
std::optional<UploadOutcome> barcodeQuestion(catalog::Connection& connection, const PhoneProduct& product,
                                             std::future<barcode::BarcodeReading>& reading) {
    // The future is empty when storePhonePhoto() started no search, and get() must not be called
    // on it then.
    if (!reading.valid())
        return std::nullopt;
    // get() waits for the search to end, passes on an exception it threw, and leaves the future
    // empty, so the reading can be taken only once.
    const std::optional<import::ShownProduct> other =
        import::otherProductShown(connection, product.code, reading.get());
    if (!other)
        return std::nullopt;
    return question("outroProduto", "A foto mostra o código de barras " + other->digits + ", do produto " +
                                        std::to_string(other->codprod) + " – " + other->description +
                                        ". Guardar no produto " + productName(product) + " mesmo assim?");
}

UploadOutcome storeInProduct(catalog::Connection& connection, const PhoneProduct& product,
                             const images::Picture& picture, const UploadAnswers& answers,
                             std::future<barcode::BarcodeReading>& reading) {
    catalog::Query rows(connection, "qryFotoCelular");
    rows.setStatement(catalog::productPictureRows(std::to_string(product.code)));
    rows.open();
    // A product may have no picture row yet; one is then inserted, which is why the code is set
    // below along with the text.
    if (rows.recordCount() != 0)
        rows.edit();
    else
        rows.insert();
    rows.fieldByName("codprod").setText(std::to_string(product.code));
    rows.fieldByName("foto").setText(images::Base64FromGraphic(picture));
    std::optional<UploadOutcome> withheld;
    // Each callback leaves its question in `withheld` and returns false to stop the store, or
    // clears it and returns true.
    const catalog::PictureStoreSteps steps{.sent = {},
                                           .consents =
                                               [&] {
                                                   // Waiting for the search here, and not before the
                                                   // store begins, is what lets the two run side by
                                                   // side.
                                                   withheld = barcodeQuestion(connection, product, reading);
                                                   return !withheld;
                                               },
                                           .stillAsSeen =
                                               [&](const std::optional<catalog::StoredPictureRow>& before) {
                                                   withheld = replacementQuestion(before, answers, product);
                                                   return !withheld;
                                               }};
    std::optional<catalog::StoredPicture> stored;
    try {
        rows.post([&](const catalog::PendingRow& row) {
            stored = catalog::storePicture(connection, product.code, row, steps);
            // The callback has to return a row, so throwing is its way out of post() when there is
            // none. Withheld is a type of its own, which keeps a question apart from a database
            // error; that one passes through to the caller.
            if (!stored)
                throw Withheld();
            // Only the row is moved out; the replacement and the addition stay in `stored` for the
            // outcome below.
            return std::move(stored->row);
        });
    } catch (const Withheld&) {
        // Relies on storePicture() returning nothing only after a callback refused, as that is
        // what fills `withheld`.
        return std::move(*withheld);
    }
    return {.status = 200,
            .json = "{\"guardada\":true,\"codigo\":" + std::to_string(product.code) + "}",
            .change = stored->replacement ? std::move(stored->replacement) : std::move(stored->addition)};
}

} // namespace

UploadOutcome storePhonePhoto(catalog::Connection& connection, int code, std::span<const std::uint8_t> file,
                              const UploadAnswers& answers, const UploadConditions& conditions) {
    const std::optional<PhoneProduct> product = listedProduct(connection, code);
    if (!product)
        return refusal(404, "Produto não encontrado: ele não existe, foi apagado ou não está mais à venda. "
                            "Nada foi guardado.");
    if (file.empty())
        return refusal(400, "Nenhuma foto chegou. Tire a foto de novo.");
    // Cut to the file's own size, so that a file shorter than a head is not read past its end.
    const std::span<const std::uint8_t> head(file.data(), std::min(file.size(), images::fileHeadLength));
    if (images::fileFormatOfHead(head) == images::FileFormat::Unknown)
        return refusal(415, "O arquivo enviado não é uma foto que o Quelmora guarde (JPEG, BMP, HEIC, PNG, "
                            "WebP, GIF ou TIFF). Nada foi guardado.");
    // The barcode search runs while the photo is converted, reduced and sent to the server.
    std::future<barcode::BarcodeReading> reading;
    // The task holds the span and not a copy of the bytes, so they must stay alive until it ends.
    // The future sees to that within this call: one made by std::async waits for its task when
    // destroyed, on an early return too. The async policy is needed for a thread of its own; a
    // deferred task would run only at get().
    if (conditions.barcodeSearch && !answers.storesDespiteBarcode)
        reading = std::async(std::launch::async,
                             [file, search = conditions.barcodeSearch] { return search->search(file); });
    std::variant<images::Picture, UploadOutcome> picture =
        [&]() -> std::variant<images::Picture, UploadOutcome> {
        try {
            // The picture gets its own copy of the bytes, because the search may still be reading
            // `file`.
            return pictureToStore({file.begin(), file.end()}, answers, conditions);
        } catch (const images::ImageError& e) {
            return refusal(422,
                           std::string("Não foi possível ler a foto (") + e.what() + "). Nada foi guardado.");
        }
    }();
    // A question or refusal ends the call before the product's row is opened, though the return
    // still waits for a search under way.
    if (auto* outcome = std::get_if<UploadOutcome>(&picture))
        return std::move(*outcome);
    return storeInProduct(connection, *product, std::get<images::Picture>(picture), answers, reading);
}

// Gives no change back, so an undo cannot itself be undone through its outcome.
UploadOutcome undoPhonePhoto(catalog::Connection& connection, const catalog::PictureChange& change) {
    if (catalog::undoPictureChange(connection, change) == catalog::UndoOutcome::ChangedSince)
        return refusal(409, "A foto do produto " + std::to_string(change.codprod) +
                                " mudou depois; nada foi desfeito.");
    return {.status = 200,
            .json = "{\"desfeita\":true,\"codigo\":" + std::to_string(change.codprod) + "}",
            .change = std::nullopt};
}

} // namespace quelmora::phone
