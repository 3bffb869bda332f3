/*
 * Serves the routes by which a phone stores a product's photo and undoes it, and sets how large a
 * body each route accepts. The page first gets the fingerprint of the picture the product has and
 * sends it back as "vista" with the photo, so that the store knows which picture the user saw. A
 * stored photo passes through photoStored(), which keeps its change under the session's id for the
 * undo route to take. The handlers use their service thread's connection and run inside answer(),
 * which turns exceptions into error replies.
 */
#include "barcode/BarcodeSearch.h"
#include "catalog/PictureChange.h"
#include "images/AttachSettings.h"
#include "phone/BarcodeRoute.h"
#include "phone/GuardedServer.h"
#include "phone/PageFiles.h"
#include "phone/PhoneCatalog.h"
#include "phone/PhoneService.h"
#include "phone/PhotoUpload.h"
#include "phone/Replies.h"
#include "phone/ServiceThreads.h"
#include "phone/SessionCookie.h"

#include <algorithm>
#include <httplib.h>
#include <regex>

namespace quelmora::phone {
namespace {

// Nine digits at most: 999999999 fits a 32-bit int, so std::stoi() on the group cannot overflow.
const std::string photoPattern = R"(/api/foto/(\d{1,9}))";
// Built from the same text as the routes, so that the body limit and the routes agree on which
// paths are photos.
const std::regex photoPath(photoPattern);
// What a request may carry besides the photo: its headers are bounded by the library, its address by the
// route; the body is the photo's bytes alone.
constexpr std::uint64_t uploadFrame = std::uint64_t{64} * 1024;

// An empty text passes too: it is the fingerprint the GET route gives for a product without a
// picture.
bool isFingerprint(const std::string& text) {
    return text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Only "1" means yes; a parameter that is missing or holds anything else means no. A malformed
// "vista" is dropped, leaving `seen` as if none had been sent, whereas an empty one is kept and
// says that no picture was seen.
UploadAnswers answersIn(const httplib::Request& request) {
    UploadAnswers answers{.reduces = request.get_param_value("reduzir") == "1",
                          .storesDespiteBarcode = request.get_param_value("mesmoAssim") == "1",
                          .seen = std::nullopt,
                          .replaces = request.get_param_value("substituir") == "1"};
    if (request.has_param("vista") && isFingerprint(request.get_param_value("vista")))
        answers.seen = request.get_param_value("vista");
    return answers;
}

void reply(httplib::Response& response, const UploadOutcome& outcome) {
    response.status = outcome.status;
    response.set_content(outcome.json, jsonContentType);
}

// A view, not a copy: it is valid only while `body` lives and is unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& body) {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

} // namespace

// Must run on a service thread, since threadConnection() throws elsewhere. With a packet limit of
// 1048576 the photo route accepts 1048576 + 65536 = 1114112 bytes.
std::uint64_t PhoneService::largestBodyFor(const httplib::Request& request) {
    if (request.method == "POST" && std::regex_match(request.path, photoPath))
        return ServiceThreads::threadConnection().packetLimit() + uploadFrame;
    if (request.method == "POST" && request.path == barcodeReadingPath)
        return largestBarcodePhoto(ServiceThreads::threadConnection());
    // No other route takes more than a small form.
    return std::uint64_t{16} * 1024;
}

// A phone's photo of a product and its undo. Every request reaching them has passed refusedBeforeRoute(), so
// a session and its form token are there, and the photo's body is within the server's packet limit.
void PhoneService::addUploadRoutes() {
    m_server->Get("/foto.js", [](const httplib::Request&, httplib::Response& response) {
        answer(response,
               [&] { response.set_content(pageFile("foto.js"), "text/javascript; charset=utf-8"); });
    });
    // The fingerprint of the product's picture as the phone is shown it, which a store that replaces it sends
    // back.
    m_server->Get(photoPattern, [](const httplib::Request& request, httplib::Response& response) {
        answer(response, [&] {
            catalog::Connection& connection = ServiceThreads::threadConnection();
            const int code = std::stoi(request.matches[1].str());
            if (!listedProduct(connection, code))
                return replyError(response, 404, "Produto não encontrado.");
            const auto shown = catalog::readFirstPictureRow(connection, code);
            // A missing row, a null text and an empty text all count as no picture and give an
            // empty "vista".
            const bool holdsPicture = shown && shown->text && !shown->text->empty();
            response.set_content("{\"vista\":" + jsonString(holdsPicture ? shown->digest.value_or("") : "") +
                                     "}",
                                 jsonContentType);
        });
    });
    m_server->Post(photoPattern, [this](const httplib::Request& request, httplib::Response& response) {
        answer(response, [&] {
            catalog::Connection& connection = ServiceThreads::threadConnection();
            const UploadConditions conditions{.packetLimit = connection.packetLimit(),
                                              .reduceLongerThan = images::readPhotoReduction().limit(),
                                              .barcodeSearch = &m_options.barcodeSearch};
            UploadOutcome outcome = storePhonePhoto(connection, std::stoi(request.matches[1].str()),
                                                    bytesOf(request.body), answersIn(request), conditions);
            reply(response, outcome);
            // The reply is already filled in, so `outcome.change` can be moved away. An outcome
            // that is not stored keeps no change and notifies nobody.
            if (outcome.isStored())
                photoStored(sessionIdOf(request), std::move(outcome.change),
                            std::stoi(request.matches[1].str()));
        });
    });
    m_server->Post("/api/desfazer", [this](const httplib::Request& request, httplib::Response& response) {
        answer(response, [&] {
            const std::string session = sessionIdOf(request);
            // The change is looked up by session, so a phone can undo only what was kept under its
            // own id.
            const std::optional<catalog::PictureChange> change = m_changes.take(session);
            if (!change)
                return replyError(response, 404, "Não há foto deste celular para desfazer.");
            UploadOutcome outcome;
            // The exception is thrown on after the change is put back, so that answer() still
            // replies with 503 or 500.
            try {
                outcome = undoPhonePhoto(ServiceThreads::threadConnection(), *change);
            } catch (...) {
                // Nothing was undone: the phone may try again.
                m_changes.keep(session, *change);
                throw;
            }
            reply(response, outcome);
            // The request names no product, so the code comes from the change itself. An undo does
            // not go through photoStored(): it leaves no change to undo in turn and does not alter
            // the count of photos.
            if (outcome.isStored() && m_pictureChanged)
                m_pictureChanged(change->codprod);
        });
    });
}

// `code` is passed on its own because `change` may be absent; the photo is then counted and
// announced, but nothing new is kept for undoing.
void PhoneService::photoStored(const std::string& sessionId, std::optional<catalog::PictureChange> change,
                               int code) {
    if (change)
        m_changes.keep(sessionId, std::move(*change));
    m_sessions.notePhotoStored(sessionId);
    if (m_pictureChanged)
        m_pictureChanged(code);
}

} // namespace quelmora::phone
