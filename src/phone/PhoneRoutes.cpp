/*
 * Registers the handlers behind the phone's page: its files, the product lookups, the pictures,
 * the barcode reading and the sign-out. The service's constructor calls addRoutes() once, and
 * httplib then runs the matching handler on a serving thread. A catalogue handler takes its input
 * from the path or the query, asks through that thread's own connection, and answers with JSON, a
 * JPEG or a 404. The handlers that capture `this` share the session book or the options with the
 * rest of the service.
 */
#include "phone/BarcodeRoute.h"
#include "phone/GuardedServer.h"
#include "phone/PageFiles.h"
#include "phone/PhoneCatalog.h"
#include "phone/PhoneService.h"
#include "phone/Replies.h"
#include "phone/ServiceThreads.h"
#include "phone/SessionCookie.h"

#include <httplib.h>
#include <optional>

namespace quelmora::phone {
namespace {

constexpr int thumbnailSide = 160;
constexpr int screenPictureSide = 1080;

// Needs a route whose first group matched: std::stoi throws on the empty text of an unmatched one.
// Leading zeros are dropped, so /api/produto/0042 gives 42.
int codeIn(const httplib::Request& request) {
    // The routes take one to nine digits, which always fit.
    return std::stoi(request.matches[1].str());
}

// Fills the first occurrence only, and returns the text unchanged when there is none. `text` is
// taken by value, so the edit is made on the function's own copy.
std::string withPlaceholder(std::string text, std::string_view placeholder, std::string_view value) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

// `found` as JSON, written by `toJson`, or 404 with `missing` when there is nothing.
template <typename Found, typename ToJson>
void replyFound(httplib::Response& response, const std::optional<Found>& found, ToJson toJson,
                std::string_view missing) {
    if (found)
        response.set_content(toJson(*found), jsonContentType);
    else
        replyError(response, 404, missing);
}

} // namespace

// The page's own routes, the only ones there are; every request reaching them has passed
// refusedBeforeRoute(), so a session is there. The catalogue is read on the serving thread's connection.
void PhoneService::addRoutes() {
    m_server->Get("/", [this](const httplib::Request& request, httplib::Response& response) {
        // The check before the route hands no session on, so it is looked up again. It may have
        // ended in between; the page then gets an empty token.
        const auto session = m_sessions.session(sessionIdOf(request));
        answer(response, [&] {
            // The page needs this token for its POSTs: refusedBeforeRoute() compares it with their
            // X-Quelmora-Token header.
            response.set_content(
                withPlaceholder(pageFile("index.html"), "{{formToken}}", session ? session->formToken : ""),
                htmlContentType);
        });
    });
    m_server->Get("/app.css", [](const httplib::Request&, httplib::Response& response) {
        answer(response, [&] { response.set_content(pageFile("app.css"), "text/css; charset=utf-8"); });
    });
    // The pattern names the two scripts it serves, so no other file can be asked for through the
    // path.
    m_server->Get(R"(/(app|barcode)\.js)", [](const httplib::Request& request, httplib::Response& response) {
        answer(response, [&] {
            response.set_content(pageFile(request.matches[1].str() + ".js"),
                                 "text/javascript; charset=utf-8");
        });
    });
    m_server->Get("/api/busca", [](const httplib::Request& request, httplib::Response& response) {
        answer(response, [&] {
            // A request without `texto` searches for an empty text, as httplib gives an empty
            // string for an absent parameter.
            const auto products =
                findProducts(ServiceThreads::threadConnection(), request.get_param_value("texto"));
            response.set_content(productsJson(products), jsonContentType);
        });
    });
    m_server->Get(
        R"(/api/produto/(\d{1,9}))", [](const httplib::Request& request, httplib::Response& response) {
            answer(response, [&] {
                replyFound(response, listedProduct(ServiceThreads::threadConnection(), codeIn(request)),
                           productJson, "Produto não encontrado.");
            });
        });
    m_server->Get(R"(/api/proximo-sem-imagem(?:/(\d{1,9}))?)", [](const httplib::Request& request,
                                                                  httplib::Response& response) {
        answer(response, [&] {
            // The code is optional in the path, so the group must be tested before codeIn() reads
            // it: /api/proximo-sem-imagem/42 gives 42, and the bare path gives nothing.
            const std::optional<int> after =
                request.matches[1].matched ? std::optional(codeIn(request)) : std::nullopt;
            replyFound(response, nextProductWithoutPicture(ServiceThreads::threadConnection(), after),
                       codeJson, "Não há mais produtos sem imagem.");
        });
    });
    m_server->Get(R"(/foto/(\d{1,9})/(mini|tela))", [](const httplib::Request& request,
                                                       httplib::Response& response) {
        answer(response, [&] {
            // The pattern lets only two words through, so whatever is not "mini" is "tela":
            // /foto/12/mini asks for side 160, /foto/12/tela for 1080.
            const int side = request.matches[2].str() == "mini" ? thumbnailSide : screenPictureSide;
            const auto jpeg =
                productPictureForPhone(ServiceThreads::threadConnection(), codeIn(request), side);
            if (jpeg)
                response.set_content(reinterpret_cast<const char*>(jpeg->data()), jpeg->size(), "image/jpeg");
            else
                replyError(response, 404, "sem imagem");
        });
    });
    m_server->Post(std::string(barcodeReadingPath),
                   [this](const httplib::Request& request, httplib::Response& response) {
                       answer(response, [&] {
                           replyWithProductShown(m_options.barcodeSearch, ServiceThreads::threadConnection(),
                                                 request, response);
                       });
                   });
    m_server->Post("/api/sair", [this](const httplib::Request& request, httplib::Response& response) {
        // Forgetting the session is what ends it; the cookie sent below only makes the browser
        // drop an id that no longer opens anything.
        m_sessions.endSession(sessionIdOf(request));
        response.status = 204;
        response.set_header("Set-Cookie", endedSessionCookie());
    });
}

} // namespace quelmora::phone
