/*
 * Answers a phone's photo of a barcode with the code of the one listed product it belongs to. The
 * photo is read under a ReadingTurn, which bounds the readings under way, and the barcodes found
 * are then looked up in the catalogue. Each step that does not lead to exactly one product replies
 * with an error and returns.
 */
#include "phone/BarcodeRoute.h"

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "images/Base64.h"
#include "phone/PhoneCatalog.h"
#include "phone/Replies.h"

#include <httplib.h>
#include <semaphore>

namespace quelmora::phone {
namespace {

// Each reading is a child process of up to a gigabyte for up to its time limit: phones read one after another
// beyond this many, whatever number of them asks at once.
std::counting_semaphore<2> readingsAtOnce(2);

// A turn among readingsAtOnce, for as long as it lives.
struct ReadingTurn {
    // Blocks the calling thread until one of the two turns is free.
    ReadingTurn() { readingsAtOnce.acquire(); }
    ~ReadingTurn() { readingsAtOnce.release(); }
    // A copy would give back a turn it never took, and more than two readings could then run at
    // once.
    ReadingTurn(const ReadingTurn&) = delete;
    ReadingTurn& operator=(const ReadingTurn&) = delete;
};

barcode::BarcodeReading readingOf(const barcode::BarcodeSearch& search, const std::string& photo) {
    // Needs its name: an unnamed ReadingTurn would end with this statement, before the search
    // starts. The turn is given back also when the search throws.
    const ReadingTurn turn;
    // The search gets a view of the request's bytes, so `photo` must outlive the call.
    return search.search({reinterpret_cast<const std::uint8_t*>(photo.data()), photo.size()});
}

std::string numbersRead(const barcode::BarcodeReading& reading) {
    std::string numbers;
    for (const barcode::ProductBarcode& read : reading.barcodes)
        numbers += (numbers.empty() ? "" : ", ") + read.digits;
    return numbers;
}

} // namespace

std::uint64_t largestBarcodePhoto(catalog::Connection& connection) {
    return images::largestEncodable(connection.packetLimit());
}

void replyWithProductShown(const barcode::BarcodeSearch& search, catalog::Connection& connection,
                           const httplib::Request& request, httplib::Response& response) {
    const barcode::BarcodeReading reading = readingOf(search, request.body);
    if (reading.barcodes.empty()) {
        // A note from the reader means the photo itself was the trouble; without one, the advice
        // is to take a better photo.
        replyError(response, 404,
                   reading.note.empty() ? "Nenhum código de barras foi lido na foto. Aproxime o celular do "
                                          "código, com boa luz, e tente de novo."
                                        : "A foto não pôde ser lida: " + reading.note);
        return;
    }
    const std::vector<PhoneProduct> shown = listedProductsShown(connection, reading);
    if (shown.empty()) {
        replyError(response, 404,
                   "O código de barras " + numbersRead(reading) + " não é de nenhum produto à venda.");
        return;
    }
    // Several products leave no single code to answer with, so the reply lists them all, as in "12
    // – Café; 15 – Chá", for the user to search by hand.
    if (shown.size() > 1) {
        std::string products;
        for (const PhoneProduct& product : shown)
            products +=
                (products.empty() ? "" : "; ") + std::to_string(product.code) + " – " + product.description;
        replyError(response, 409,
                   "O código de barras " + numbersRead(reading) + " é de mais de um produto: " + products +
                       ". Busque o produto pela descrição ou pelo código.");
        return;
    }
    response.set_content(codeJson(shown.front().code), jsonContentType);
}

} // namespace quelmora::phone
