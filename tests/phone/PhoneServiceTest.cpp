/*
 * Drives a running PhoneService over sockets and compares its replies with the rows it leaves in
 * the database. PhoneServiceTest starts a service on a loopback port for each test; its helpers
 * pair a phone, post photos and read the stored file back over a separate SeedConnection.
 * Parameterised suites feed it requests, searches, photo kinds, slow clients and barcode photos
 * from tables. Sessions end with the service, but the fixture's rows are loaded once for a suite
 * and carry over from test to test, so a photo left behind changes what later tests find.
 */
#include "phone/PhoneService.h"

#include "RawHttp.h"
#include "barcode/BarcodeSearch.h"
#include "images/Base64.h"
#include "images/ConvertibleFiles.h"
#include "seed/BarcodePhotos.h"
#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"
#include "seed/SeedConnection.h"

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace quelmora;
using quelmora::test::RawConnection;
using quelmora::test::RawReply;
using quelmora::test::sendAndReceive;

namespace {

namespace fixture = seed::fixture;
using namespace std::chrono_literals;

// Texts that only product data holds: a reply that has none of them leaked nothing of the catalogue.
const std::vector<std::string> productData{"SABONETE", "SHAMPOO", "CREME", "BATOM",
                                           "7891234",  "codigo",  "JFIF"};

// Searches the body alone, byte by byte and with case: "codigo" catches the JSON key of a product,
// while a message that says "código" with its accent does not match. "JFIF" stands in the head of
// a common JPEG file, so a picture sent back is caught as well as a text.
bool leaksProductData(const RawReply& reply) {
    for (const std::string& text : productData)
        if (reply.body.find(text) != std::string::npos)
            return true;
    return false;
}

// Gives an empty text for a missing header, so that a comparison fails with a readable message
// where headers.at would throw. The callers look names up in lower case.
std::string header(const RawReply& reply, const std::string& name) {
    const auto found = reply.headers.find(name);
    return found == reply.headers.end() ? std::string() : found->second;
}

// The codes in a search's JSON reply, in order.
std::vector<int> codesIn(const std::string& json) {
    std::vector<int> codes;
    // Takes the digits by pattern instead of parsing the JSON: "codigo":101 gives 101, while a
    // blank after the colon or a quoted number would not match. A reply about a single product can
    // be read the same way, as the queue test does.
    const std::regex code(R"("codigo":(\d+))");
    for (auto match = std::sregex_iterator(json.begin(), json.end(), code); match != std::sregex_iterator();
         ++match)
        codes.push_back(std::stoi((*match)[1].str()));
    return codes;
}

// Encodes every byte that is not an ASCII letter or digit, which is more than a query needs but
// decodes to the same text. "100%" becomes 100%25, and "D'Á" becomes D%27%C3%81, as Á is two bytes
// in UTF-8.
std::string percentEncoded(const std::string& text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // The bytes of an accented letter are negative where char is signed; isalnum is undefined
        // for such values, and the shift and the mask below need the plain 0 to 255 as well.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0) {
            encoded += c;
        } else {
            encoded += '%';
            // The high half comes first: the byte 0x27 gives hex[2] and then hex[7].
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xf];
        }
    }
    return encoded;
}

// The text of the JSON string field `name` in `json`, as this page's replies write it (no escapes needed).
std::string jsonField(const std::string& json, const std::string& name) {
    // A missing field and an empty one both give an empty text. The value ends at the first quote
    // after it, so one with an escaped quote inside would be cut there.
    std::smatch found;
    return std::regex_search(json, found, std::regex("\"" + name + "\":\"([^\"]*)\"")) ? found[1].str()
                                                                                       : std::string();
}

// The file the product's first picture row holds, decoded from its text; empty for none.
std::vector<std::uint8_t> storedFile(int code) {
    // Reads the table itself over a connection of its own, so that what the service replied and
    // what it stored are checked apart. Where a product has several picture rows, the one with the
    // lowest codigo is taken.
    seed::SeedConnection admin;
    return images::DecodeBase64(admin.scalar(
        "SELECT cast(foto AS binary) FROM beleza.fotoproduto WHERE codprod = " + std::to_string(code) +
        " ORDER BY codigo LIMIT 1"));
}

// Holds the service under test, the port it listens on and a clock that the tests move by hand.
// The suites for requests, searches, photo kinds, slow clients and barcodes derive from it and so
// get the same start and the same helpers.
class PhoneServiceTest : public ::testing::Test {
protected:
    // Runs once before a suite's first test, and so once more for each parameterised suite that
    // inherits it, not before every test.
    static void SetUpTestSuite() {
        seed::SeedConnection admin;
        seed::loadFixture(admin);
    }

    // Runs before the body of a derived constructor: AbusiveClients therefore finds a service
    // already started and has to replace it.
    PhoneServiceTest() { startService(); }

    // Starts on m_port, which is 0 at first, so that the system picks a free port; a later call in
    // the same test uses the port picked then, and the service keeps its address across a restart.
    void startService(phone::RequestLimits limits = {}) {
        // The 64 threads are more than the 50 connections the idle test leaves open. The clock
        // asks this fixture at each call, so wait() takes effect in the running service at once,
        // and the fixture must outlive the service. Without a certificate folder it speaks plain
        // HTTP.
        m_service = std::make_unique<phone::PhoneService>(phone::PhoneService::Options{
            .catalogue = {},
            .threadCount = 64,
            .clock = [this] { return now(); },
            .limits = limits,
            .httpsCertificateFolder = std::nullopt,
            .barcodeSearch =
                barcode::BarcodeSearch(QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit,
                                       barcode::defaultReaderMemory, barcode::ReaderLife::ManyPictures)});
        m_service->start("127.0.0.1", m_port);
        // After asking for port 0, the number is known only once the service has started; host()
        // and every request are built from it.
        m_port = m_service->port();
    }

    // Moves with wait() alone and not with the real time, so a test can stand exactly on a limit
    // such as ten minutes without sleeping.
    std::chrono::steady_clock::time_point now() const { return m_start + m_elapsed.load(); }
    // Reads and stores in two steps, which is enough while a single thread moves the clock.
    void wait(std::chrono::seconds time) { m_elapsed = m_elapsed.load() + time; }

    // Sent as the Host header, port included; the table of refused requests has a case where
    // another name gets 400.
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The pairing token of a new QR address.
    std::string newToken() {
        // The token is what follows the last slash of the address. Asking for a new address also
        // retires the token of the one before.
        const std::string address = m_service->newPairingAddress("127.0.0.1");
        return address.substr(address.rfind('/') + 1);
    }

    // The extra headers must be whole lines, each with its own CR LF, because they are put in just
    // before the closing header.
    RawReply get(const std::string& path, const std::string& extraHeaders = {}) {
        return sendAndReceive(m_port, "GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extraHeaders +
                                          "Connection: close\r\n\r\n");
    }

    RawReply pairWith(const std::string& token) { return get("/parear/" + token); }

    // A paired phone's session cookie and form token.
    struct Phone {
        // Name and value as a client sends them back, beginning with "sessao=".
        std::string cookie;
        // Goes into the X-Quelmora-Token header of a POST; stays empty if the page did not show
        // one.
        std::string formToken;
    };
    // Goes the way of a browser: redeems a token, keeps the cookie, then loads the page for the
    // form token written in its HTML. Each call makes a session of its own. If the pairing is
    // refused and no cookie comes, at() throws and the test ends there.
    Phone pairedPhone() {
        const RawReply paired = pairWith(newToken());
        const std::string setCookie = paired.headers.at("set-cookie");
        // The attributes after the first semicolon are for the browser and are not sent back:
        // "sessao=ab; HttpOnly" is kept as "sessao=ab".
        Phone phone{setCookie.substr(0, setCookie.find(';')), {}};
        const RawReply page = get("/", "Cookie: " + phone.cookie + "\r\n");
        std::smatch found;
        if (std::regex_search(page.body, found,
                              std::regex(R"x(name="quelmora-token" content="([0-9a-f]+)")x")))
            phone.formToken = found[1].str();
        return phone;
    }

    RawReply getAs(const Phone& phone, const std::string& path) {
        return get(path, "Cookie: " + phone.cookie + "\r\n");
    }

    // A phone's photo of product `code`, with the answers in `query` ("reduzir=1&...").
    RawReply postPhoto(const Phone& phone, int code, const std::vector<std::uint8_t>& photo,
                       const std::string& query = {}) {
        // The photo's bytes follow the blank line as they are, with Content-Length counted from
        // them. When the service answers 409 with a question, the test settles it by posting the
        // same photo again with the answer in the query.
        return sendAndReceive(m_port,
                              "POST /api/foto/" + std::to_string(code) + (query.empty() ? "" : "?") + query +
                                  " HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                                  "\r\nX-Quelmora-Token: " + phone.formToken +
                                  "\r\nContent-Length: " + std::to_string(photo.size()) + "\r\n" +
                                  "Connection: close\r\n\r\n" + std::string(photo.begin(), photo.end()));
    }

    // Names no product: what is undone is the last photo that this phone's own session stored.
    RawReply postUndo(const Phone& phone) {
        return sendAndReceive(m_port, "POST /api/desfazer HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " +
                                          phone.cookie + "\r\nX-Quelmora-Token: " + phone.formToken +
                                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

    // The fingerprint of the product's picture as the phone's page is shown it.
    std::string shownFingerprint(const Phone& phone, int code) {
        // Sent back as "vista" with a photo, it says which picture the user agreed to replace; if
        // another has been stored since, the service answers 409.
        return jsonField(getAs(phone, "/api/foto/" + std::to_string(code)).body, "vista");
    }

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Atomic because the service's threads read the clock while the test's thread moves it.
    std::atomic<std::chrono::seconds> m_elapsed{0s};
    int m_port = 0;
    // Declared last so that it is destroyed first: its clock calls now(), which reads m_start and
    // m_elapsed, and these must still exist while the service shuts down.
    std::unique_ptr<phone::PhoneService> m_service;
};

TEST_F(PhoneServiceTest, PairingSetsAStrictSessionCookieAndLeavesTheTokenOutOfTheAddress) {
    const RawReply paired = pairWith(newToken());
    // The 303 sends the browser on to "/", so the token does not stay in the address it shows.
    EXPECT_EQ(paired.status, 303);
    EXPECT_EQ(paired.headers.at("location"), "/");
    // regex_match compares the whole header: 64 hex digits, which is 32 bytes, and exactly these
    // attributes. Over plain HTTP there is no Secure among them; the HTTPS test looks for it.
    EXPECT_TRUE(std::regex_match(paired.headers.at("set-cookie"),
                                 std::regex("sessao=[0-9a-f]{64}; HttpOnly; SameSite=Strict; Path=/")))
        << paired.headers.at("set-cookie");

    const Phone phone = pairedPhone();
    EXPECT_EQ(phone.formToken.size(), 64U);
    const RawReply search = getAs(phone, "/api/busca?texto=sab");
    EXPECT_EQ(search.status, 200);
    EXPECT_EQ(codesIn(search.body), std::vector<int>{fixture::soapJpeg});
}

TEST_F(PhoneServiceTest, ATokenPairsForTenMinutesAndOnlyUntilANewOneIsShown) {
    const std::string token = newToken();
    // Stops one second short of the limit: at 9 min 59 s the token pairs, and the single second
    // added next makes the full ten minutes, at which it is refused.
    wait(9min + 59s);
    EXPECT_EQ(pairWith(token).status, 303);
    wait(1s);
    EXPECT_EQ(pairWith(token).status, 403);

    // Here no time passes at all: making the second address is enough to retire the first token.
    const std::string replaced = newToken();
    newToken();
    EXPECT_EQ(pairWith(replaced).status, 403);
}

TEST_F(PhoneServiceTest, RepeatedFailuresFromOneAddressAreSlowedDownForAMinute) {
    // Made before the failures and good throughout, so the 429 below is due to the address it
    // comes from and not to the token.
    const std::string token = newToken();
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(pairWith(std::string(64, 'a')).status, 403);
    // Five failures are each still answered 403; the sixth attempt is the first to be held back.
    const RawReply slowed = pairWith(token);
    EXPECT_EQ(slowed.status, 429);
    EXPECT_EQ(slowed.headers.at("retry-after"), "60");
    // Pairing is not the only thing slowed: a request with an unknown cookie gets 429 here, where
    // it would otherwise get 401.
    EXPECT_EQ(get("/api/busca?texto=sab", "Cookie: sessao=" + std::string(64, 'b') + "\r\n").status, 429);
    // The time that Retry-After named. The same token is then accepted, being one minute old of
    // its ten.
    wait(60s);
    EXPECT_EQ(pairWith(token).status, 303);
}

TEST_F(PhoneServiceTest, StoppingForgetsEverySession) {
    const Phone phone = pairedPhone();
    // Shows that the session worked; without this, the 401 after the restart would prove nothing.
    ASSERT_EQ(getAs(phone, "/api/busca?texto=sab").status, 200);
    // The same service object is stopped and started again on the same port, so the old cookie
    // comes back to the same address and only the forgotten session can explain the refusal.
    m_service->stop();
    m_service->start("127.0.0.1", m_port);
    const RawReply after = getAs(phone, "/api/busca?texto=sab");
    EXPECT_EQ(after.status, 401);
    EXPECT_FALSE(leaksProductData(after));
}

TEST_F(PhoneServiceTest, LeavingEndsTheSession) {
    const Phone phone = pairedPhone();
    // Sends the service's own origin, scheme included, as a browser does with a POST. The same
    // request with a foreign origin is in the table below and gets 403.
    const RawReply left =
        sendAndReceive(m_port, "POST /api/sair HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                                   "\r\nX-Quelmora-Token: " + phone.formToken + "\r\nOrigin: http://" +
                                   host() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(left.status, 204);
    EXPECT_EQ(getAs(phone, "/api/busca?texto=sab").status, 401);
}

// The picture rows of the catalogue, each with the digest of its text: equal only when no byte changed.
std::string pictureRows() {
    seed::SeedConnection admin;
    // group_concat cuts a long result short without an error, by default at as little as 1024
    // bytes. A row takes over 64 characters for its digest alone, so two cut texts could be equal
    // although a later row had changed.
    admin.execute("SET SESSION group_concat_max_len = 1000000");
    // NULL is spelt out because group_concat joins its arguments first and leaves out a row whose
    // joined text is NULL: that row would vanish from the comparison. With codigo in the text, a
    // picture stored again under another row number counts as a change too, and the fixed order
    // makes two readings comparable.
    return admin.scalar("SELECT group_concat(codigo, ':', codprod, ':', coalesce(sha2(foto, 256), 'NULL') "
                        "ORDER BY codigo SEPARATOR ' ') FROM beleza.fotoproduto");
}

// A request a stranger on the shop's network may send, or a phone a bad photo, and what it must get. In the
// request, HOST stands for the service's host, COOKIE for a paired phone's cookie, FORM for its form token
// and LENGTH for the size of `body`, which follows the request as it is.
struct HostileCase {
    const char* name;
    std::string request;
    int status;
    // Cases without a body leave this out, and LENGTH then becomes 0, which is what the EmptyPhoto
    // case sends.
    std::vector<std::uint8_t> body = {};
};

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Red above and blue below, so that a picture turned on its side or upside down can be told from
// an upright one. With a height of 48, rows 0 to 23 are red and 24 to 47 blue.
QImage twoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(40, 40, 200));
    return image;
}

std::vector<std::uint8_t> smallJpeg() {
    // Drawn and encoded afresh at each call. Tests compare the stored file with a second call,
    // which relies on the encoder giving the same bytes for the same picture and quality.
    return seed::encodeJpeg(twoColours(64, 48), 90);
}

// The first part of a HEIC file: its type box says HEIF, and libheif refuses the rest.
std::vector<std::uint8_t> heicCutShort() {
    std::vector<std::uint8_t> heic = seed::heicFile(twoColours(64, 48));
    // The type box stands at the front of the file and survives the cut; what is lost is at the
    // end.
    heic.resize(heic.size() / 3);
    return heic;
}

// A phone's photo of product `code`, with a body of `length` bytes.
std::string photoPost(int code, const std::string& length = "LENGTH") {
    // By default LENGTH stays in the text for withPlaces to fill with the body's true size. A case
    // that claims another size passes the digits itself, as PhotoOfTwoGigabytes does while sending
    // no body.
    return "POST /api/foto/" + std::to_string(code) +
           " HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\nOrigin: http://HOST\r\n"
           "Content-Length: " +
           length + "\r\nConnection: close\r\n\r\n";
}

// Joins the fixture to the table: the one test body runs once for each HostileCase, each time with
// a new service and a newly paired phone.
class HostileRequests : public PhoneServiceTest, public ::testing::WithParamInterface<HostileCase> {};

// Replaces each name wherever it stands, in capitals only, so the header names "Host:" and
// "Cookie:" are left alone. The search goes on behind the value just put in, so a value that
// contained its own name would not be replaced again without end. "Cookie: COOKIEx" turns into the
// good cookie with one x too many, which the service must refuse.
std::string withPlaces(std::string text, const std::map<std::string, std::string>& places) {
    for (const auto& [name, value] : places)
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

TEST_P(HostileRequests, AreRefusedWithoutProductDataAndWithTheSafetyHeaders) {
    const Phone phone = pairedPhone();
    // Taken just before the request, so that equal rows afterwards show that nothing was stored,
    // replaced or deleted by it.
    const std::string rowsBefore = pictureRows();
    const std::vector<std::uint8_t>& body = GetParam().body;
    RawConnection connection(m_port, 10s);
    // The body is added after the places are filled in, so photo bytes that happen to spell one of
    // the names go out unchanged.
    connection.send(withPlaces(GetParam().request, {{"HOST", host()},
                                                    {"COOKIE", phone.cookie},
                                                    {"FORM", phone.formToken},
                                                    {"LENGTH", std::to_string(body.size())}}) +
                    std::string(body.begin(), body.end()));
    const RawReply reply = connection.receive();
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    EXPECT_EQ(pictureRows(), rowsBefore);
    EXPECT_FALSE(leaksProductData(reply)) << reply.body;
    // The table holds refusals of many kinds, from a foreign host name to a photo that cannot be
    // read, and both headers must be on each of those replies.
    EXPECT_EQ(header(reply, "content-security-policy"), "default-src 'self'");
    EXPECT_EQ(header(reply, "x-content-type-options"), "nosniff");
    // The phone's own session still works afterwards.
    EXPECT_EQ(getAs(phone, "/api/produto/101").status, 200);
}

// The last header and the blank line that ends the head; a body, where a request has one, follows
// it directly.
const std::string closeEnd = "Connection: close\r\n\r\n";

// Without a good session the answer is 401, and with a bad pairing token, a missing form token or
// a foreign origin 403. A code that is malformed, unknown, deleted or out of line gets the same
// 404, so the status does not tell them apart. For photos, 413 is about size, 415 about bytes that
// are no picture, and 422 about pictures that are recognised and still refused. The function at
// the end gives gtest the case's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    PhoneService, HostileRequests,
    ::testing::Values(
        HostileCase{"NoSession", "GET /api/busca?texto=a HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 401},
        HostileCase{"NoSessionPage", "GET / HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 401},
        HostileCase{"NoSessionPicture", "GET /foto/101/tela HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 401},
        HostileCase{"NoSessionScript", "GET /app.js HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 401},
        HostileCase{"WrongCookie",
                    "GET /api/produto/101 HTTP/1.1\r\nHost: HOST\r\nCookie: sessao=" + std::string(64, '0') +
                        "\r\n" + closeEnd,
                    401},
        HostileCase{"CookieCutShort",
                    "GET /api/produto/101 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIEx\r\n" + closeEnd, 401},
        HostileCase{"WrongToken",
                    "GET /parear/" + std::string(64, 'f') + " HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 403},
        HostileCase{"EmptyToken", "GET /parear/ HTTP/1.1\r\nHost: HOST\r\n" + closeEnd, 403},
        HostileCase{"CrossSitePost",
                    "POST /api/sair HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
                    "Origin: http://loja.example\r\nContent-Length: 0\r\n" +
                        closeEnd,
                    403},
        HostileCase{"PostWithoutFormToken",
                    "POST /api/sair HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nContent-Length: 0\r\n" +
                        closeEnd,
                    403},
        HostileCase{"AnotherHostName",
                    "GET /api/produto/101 HTTP/1.1\r\nHost: loja.example\r\nCookie: COOKIE\r\n" + closeEnd,
                    400},
        HostileCase{"OtherMethod",
                    "DELETE /api/produto/101 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 405},
        HostileCase{"CodeNotDigits",
                    "GET /api/produto/101%20or%201=1 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd,
                    404},
        HostileCase{"CodeTooLong",
                    "GET /api/produto/1234567890123 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd,
                    404},
        HostileCase{"UnknownCode",
                    "GET /api/produto/99999 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 404},
        HostileCase{"DeletedProduct",
                    "GET /api/produto/111 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 404},
        HostileCase{"OutOfLineProduct",
                    "GET /api/produto/110 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 404},
        HostileCase{"DeletedProductPicture",
                    "GET /foto/111/tela HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 404},
        HostileCase{"FilePath",
                    "GET /../../etc/passwd HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd, 404},
        HostileCase{"FolderListing", "GET /api/ HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\n" + closeEnd,
                    404},
        HostileCase{"ChunkedBody",
                    "POST /api/sair HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
                    "Transfer-Encoding: chunked\r\n" +
                        closeEnd,
                    413},
        // Photos, sent to a product without a picture, that must leave it without one.
        HostileCase{"PhotoOfTwoGigabytes", photoPost(fixture::micellarWater, "2147483648"), 413},
        HostileCase{"PhotoThatIsNoPicture", photoPost(fixture::micellarWater), 415,
                    bytes("isto não é uma foto")},
        HostileCase{"PngClaimingTenGigapixels", photoPost(fixture::micellarWater), 422,
                    testfiles::pngClaiming(100'000, 100'000)},
        HostileCase{"HeicThatLibheifRefuses", photoPost(fixture::micellarWater), 422, heicCutShort()},
        HostileCase{"EmptyPhoto", photoPost(fixture::micellarWater), 400},
        HostileCase{"PhotoForAnUnknownProduct", photoPost(99999), 404, smallJpeg()},
        HostileCase{"PhotoForADeletedProduct", photoPost(111), 404, smallJpeg()},
        HostileCase{
            "PhotoForACodeNotDigits",
            "POST /api/foto/108%27 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
            "Content-Length: LENGTH\r\n" +
                closeEnd,
            404, smallJpeg()},
        HostileCase{
            "PhotoFromAnotherSite",
            "POST /api/foto/108 HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
            "Origin: http://loja.example\r\nContent-Length: LENGTH\r\n" +
                closeEnd,
            403, smallJpeg()},
        HostileCase{
            "UndoWithNothingStored",
            "POST /api/desfazer HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
            "Content-Length: 0\r\n" +
                closeEnd,
            404}),
    [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

// A search's text and the products it must find, as the listing's search finds them: the text escaped, a
// percent sign or an underscore still a wildcard; and digits find a product by its code or barcode too.
struct SearchCase {
    const char* name;
    // As the user types it; percentEncoded makes it fit for the query.
    std::string text;
    // In the order the reply must have them. Whole lists are compared, so an extra product fails a
    // case just as a missing one does.
    std::vector<int> codes;
};

class PhoneSearch : public PhoneServiceTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(PhoneSearch, FindsWhatTheListingFinds) {
    const Phone phone = pairedPhone();
    const RawReply reply = getAs(phone, "/api/busca?texto=" + percentEncoded(GetParam().text));
    // A search that finds nothing is a 200 with an empty list too, as the cases that expect no
    // codes show.
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(codesIn(reply.body), GetParam().codes);
}

// The quotes in "x' OR 'x'='x" are searched for as text and find nothing. "104" finds the lipstick
// by its code, while "00000000000104", the same number written with 14 digits, is too long for a
// code and is compared with barcodes alone.
INSTANTIATE_TEST_SUITE_P(
    PhoneService, PhoneSearch,
    ::testing::Values(
        SearchCase{"Description", "sab", {fixture::soapJpeg}},
        SearchCase{"Reference", "BAT-VM", {fixture::lipstickBmp}},
        SearchCase{"QuoteIsText", "D'Á", {fixture::mascaraNotAPicture}},
        SearchCase{"QuotesCannotChangeTheStatement", "x' OR 'x'='x", {}}, SearchCase{"Backslash", "\\", {}},
        // A backslash escapes the next character of the pattern, as in the listing's search.
        SearchCase{"BackslashBeforeQuote", "\\'", {fixture::mascaraNotAPicture}},
        SearchCase{"PercentStaysAWildcard", "100%", {fixture::micellarWater, fixture::cologneNullFoto}},
        SearchCase{"UnderscoreStaysAWildcard", "AGU_1", {fixture::micellarWater}},
        SearchCase{"Barcode", "7891234001047", {fixture::lipstickBmp}},
        SearchCase{"ProductCode", "104", {fixture::lipstickBmp}}, SearchCase{"DeletedProductCode", "111", {}},
        SearchCase{"CodeTooLongIsABarcodeOnly", "00000000000104", {}}),
    [](const ::testing::TestParamInfo<SearchCase>& param) { return std::string(param.param.name); });

TEST_F(PhoneServiceTest, TheQueueWalksTheProductsWithoutAPictureInTheListsOrder) {
    const Phone phone = pairedPhone();
    std::vector<int> queue;
    // The first request names no product; each later one carries the code just received and asks
    // for the product after it.
    RawReply next = getAs(phone, "/api/proximo-sem-imagem");
    while (next.status == 200) {
        queue.push_back(codesIn(next.body).at(0));
        next = getAs(phone, "/api/proximo-sem-imagem/" + std::to_string(queue.back()));
    }
    // The loop stops at any status but 200, so this tells the true end of the queue from a failure
    // on the way.
    EXPECT_EQ(next.status, 404);
    // ÁGUA, COLÔNIA (NULL text), CONDICIONADOR, DESODORANTE, ESMALTE (empty text), MÁSCARA (not a picture).
    EXPECT_EQ(queue, (std::vector<int>{fixture::micellarWater, fixture::cologneNullFoto,
                                       fixture::conditionerNoPicture, fixture::deodorantNoReference,
                                       fixture::nailPolishEmptyFoto, fixture::mascaraNotAPicture}));
}

TEST(PhoneServiceWithoutCatalogue, SaysTheServerCannotBeReachedAndGoesOnServing) {
    // A port on loopback where nothing listens: every connection is refused at once.
    catalog::ConnectionSettings unreachable{.server = "127.0.0.1", .port = 9};
    // The options not named here keep their defaults. This test stands outside the fixture because
    // it needs a service whose database is out of reach.
    phone::PhoneService service({.catalogue = unreachable});
    service.start("127.0.0.1", 0);
    const std::string address = service.newPairingAddress("127.0.0.1");
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    // Pairing works without the database, so the phone gets its session and the trouble shows only
    // when data is asked for. The request line takes the address from "/parear/" on, without
    // scheme and host.
    const RawReply paired =
        sendAndReceive(service.port(), "GET " + address.substr(address.find("/parear/")) +
                                           " HTTP/1.1\r\nHost: " + host + "\r\n" + closeEnd);
    const std::string setCookie = paired.headers.at("set-cookie");
    // A search, a product, a picture and the queue: four requests that each need the catalogue.
    // Each must be answered with 503 and the message, and a reply to the later ones shows that the
    // service outlived the earlier failures.
    for (const char* path :
         {"/api/busca?texto=sab", "/api/produto/101", "/foto/101/mini", "/api/proximo-sem-imagem"}) {
        const RawReply reply =
            sendAndReceive(service.port(), "GET " + std::string(path) + " HTTP/1.1\r\nHost: " + host +
                                               "\r\nCookie: " + setCookie.substr(0, setCookie.find(';')) +
                                               "\r\n" + closeEnd);
        EXPECT_EQ(reply.status, 503) << path;
        EXPECT_NE(reply.body.find("Sem conexão com o banco de dados"), std::string::npos) << reply.body;
    }
}

TEST_F(PhoneServiceTest, PicturesComeUprightAndScaledOrNotAtAll) {
    const Phone phone = pairedPhone();
    const RawReply jpeg = getAs(phone, "/foto/" + std::to_string(fixture::soapJpeg) + "/mini");
    EXPECT_EQ(jpeg.status, 200);
    EXPECT_EQ(header(jpeg, "content-type"), "image/jpeg");
    // With the format named, Qt reads the body as JPEG or not at all, so this checks the bytes and
    // not just the content type.
    const QImage thumbnail = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.body.data()),
                                              static_cast<int>(jpeg.body.size()), "JPEG");
    ASSERT_FALSE(thumbnail.isNull());
    // The limit of 160 pixels is for the longer side, whichever that is.
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 160);
    const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    // JPEG does not keep colours exactly, so each channel may be off by up to 8 of its 255 steps.
    EXPECT_NEAR(centre.green(), fixture::soapColour.green(), 8);
    EXPECT_NEAR(centre.red(), fixture::soapColour.red(), 8);

    // Stored as BMP but sent as JPEG: the picture is converted on its way to the phone.
    const RawReply bmp = getAs(phone, "/foto/" + std::to_string(fixture::lipstickBmp) + "/tela");
    EXPECT_EQ(bmp.status, 200);
    EXPECT_EQ(header(bmp, "content-type"), "image/jpeg");

    // No picture stored, a text that is no picture, an empty text and a NULL: the phone gets the
    // same 404 for all four.
    for (const int code : {fixture::micellarWater, fixture::mascaraNotAPicture, fixture::nailPolishEmptyFoto,
                           fixture::cologneNullFoto})
        EXPECT_EQ(getAs(phone, "/foto/" + std::to_string(code) + "/tela").status, 404) << code;
}

TEST_F(PhoneServiceTest, APhonePhotoLyingOnItsSideComesUpright) {
    // Taller than wide, red in rows 0 to 99 and blue from 100 to 199, so a wrong turn shows both
    // in the size and in the colours.
    QImage upright(120, 200, QImage::Format_RGB32);
    upright.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            upright.setPixelColor(x, y, Qt::red);
    seed::SeedConnection admin;
    // Written straight into the table as base64 text, so that this test covers the showing of a
    // photo and not the storing.
    admin.execute("INSERT INTO beleza.fotoproduto (codprod, foto) VALUES (" +
                  std::to_string(fixture::micellarWater) + ", '" +
                  images::EncodeBase64(seed::phonePhoto(upright)) + "')");
    const Phone phone = pairedPhone();
    const RawReply reply = getAs(phone, "/foto/" + std::to_string(fixture::micellarWater) + "/tela");
    // Done as soon as the reply is in and before the first ASSERT: a failing ASSERT leaves the
    // test at once, and the added row would stay behind for the tests that follow.
    seed::loadFixture(admin);

    ASSERT_EQ(reply.status, 200);
    const QImage shown = QImage::fromData(reinterpret_cast<const uchar*>(reply.body.data()),
                                          static_cast<int>(reply.body.size()), "JPEG");
    // A photo sent as it lies would be 200 by 120 instead of 120 by 200, so the size is settled
    // before single pixels are looked at.
    ASSERT_EQ(shown.size(), upright.size());
    // Rows 20 and 180 lie well inside the red and the blue half, away from the edge at row 100
    // where JPEG mixes the two.
    EXPECT_GT(shown.pixelColor(60, 20).red(), 200);
    EXPECT_GT(shown.pixelColor(60, 180).blue(), 200);
}

TEST_F(PhoneServiceTest, FiftyIdleConnectionsLeaveTheServiceServing) {
    const Phone phone = pairedPhone();
    // Keeps the connections open until the test ends; each would close as soon as its object was
    // gone.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 50; ++i)
        idle.push_back(std::make_unique<RawConnection>(m_port));
    // Half of them begin a request and never finish it.
    for (int i = 0; i < 25; ++i)
        idle[static_cast<std::size_t>(i)]->send("GET /api/busca?texto=a HTTP/1.1\r\nHost: ");
    // Less patience than the service gives an idle connection: a reply that waited for them would not come.
    RawConnection real(m_port, 2s);
    real.send("GET /api/produto/101 HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie + "\r\n" +
              closeEnd);
    EXPECT_EQ(real.receive().status, 200);
}

TEST_F(PhoneServiceTest, APhotoCutShortStoresNothingAndTheServiceGoesOn) {
    const Phone phone = pairedPhone();
    const std::string before = pictureRows();
    const std::vector<std::uint8_t> photo = smallJpeg();
    {
        // The block closes this connection before the rows are compared below.
        RawConnection connection(m_port);
        // Announces twice the bytes that follow, so after the photo the service still waits for as
        // many again, until endSending tells it that no more will come.
        connection.send("POST /api/foto/" + std::to_string(fixture::micellarWater) + " HTTP/1.1\r\nHost: " +
                        host() + "\r\nCookie: " + phone.cookie + "\r\nX-Quelmora-Token: " + phone.formToken +
                        "\r\nContent-Length: " + std::to_string(photo.size() * 2) + "\r\n\r\n" +
                        std::string(photo.begin(), photo.end()));
        connection.endSending();
        // The service answers 400, or, seeing that the client stopped, ends the connection without a reply.
        try {
            EXPECT_EQ(connection.receive().status, 400);
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_EQ(pictureRows(), before);
    // The same photo sent whole is stored, which shows that the first was refused for being
    // incomplete, and that the phone's session is still good.
    EXPECT_EQ(postPhoto(phone, fixture::micellarWater, photo).status, 200);
    seed::SeedConnection admin;
    seed::loadFixture(admin);
}

TEST_F(PhoneServiceTest, AHugeBodyIsRefusedBeforeItIsReadAndItsConnectionEndsAtOnce) {
    const Phone phone = pairedPhone();
    // Less patience than the service gives an idle connection: only an end at once comes within it.
    RawConnection connection(m_port, 2s);
    // Only the headers are sent: the reply can only come if the service does not wait for the body.
    connection.send("POST /api/sair HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                    "\r\nX-Quelmora-Token: " + phone.formToken + "\r\nContent-Length: 2147483648\r\n\r\n");
    const RawReply reply = connection.receive();
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(header(reply, "connection"), "close");
    // The header above only announces the end of the connection; this checks that the end really
    // comes.
    EXPECT_TRUE(connection.endsWithinPatience());
    EXPECT_EQ(getAs(phone, "/api/produto/101").status, 200);
}

// A photo as the window's attach stores it: JPEG and BMP as they are, other kinds as an upright JPEG.
struct StoredKindCase {
    const char* name;
    std::vector<std::uint8_t> photo;
    // True when the stored bytes must equal the photo's own; false when they must decode as an
    // upright JPEG of 64 by 48.
    bool keptAsItIs;
};

class PhotoKinds : public PhoneServiceTest, public ::testing::WithParamInterface<StoredKindCase> {};

TEST_P(PhotoKinds, AreStoredAsTheWindowStoresThem) {
    const Phone phone = pairedPhone();
    const RawReply stored = postPhoto(phone, fixture::micellarWater, GetParam().photo);
    // The file is read back and the fixture loaded again before anything is checked, since a
    // failing ASSERT would skip both.
    const std::vector<std::uint8_t> file = storedFile(fixture::micellarWater);
    seed::SeedConnection admin;
    seed::loadFixture(admin);

    ASSERT_EQ(stored.status, 200) << stored.body;
    if (GetParam().keptAsItIs) {
        EXPECT_EQ(file, GetParam().photo);
        return;
    }
    const QImage shown = QImage::fromData(file.data(), static_cast<int>(file.size()), "JPEG");
    ASSERT_FALSE(shown.isNull());
    // Upright: red on top, blue below, whatever orientation the file recorded.
    EXPECT_EQ(shown.size(), QSize(64, 48));
    // The two halves meet at row 24, so rows 6 and 42 lie clear of the edge. The colours were
    // drawn with 200, and 150 leaves room for what JPEG loses.
    EXPECT_GT(shown.pixelColor(32, 6).red(), 150);
    EXPECT_GT(shown.pixelColor(32, 42).blue(), 150);
}

// The HEIC holds the picture turned a quarter, as 48 by 64, so the expected 64 by 48 shows that it
// was turned back before storing. The phone's JPEG is turned as well, yet must be kept byte for
// byte, because a JPEG is stored as it is.
INSTANTIATE_TEST_SUITE_P(
    PhoneService, PhotoKinds,
    ::testing::Values(StoredKindCase{"Jpeg", smallJpeg(), true},
                      StoredKindCase{"Png", testfiles::writtenByQt(twoColours(64, 48), "png"), false},
                      StoredKindCase{
                          "HeicTurnedOnItsSide",
                          seed::heicFile(twoColours(64, 48).transformed(QTransform().rotate(-90)), 6), false},
                      StoredKindCase{"PhoneJpegTurnedOnItsSide", seed::phonePhoto(twoColours(64, 48)), true}),
    [](const ::testing::TestParamInfo<StoredKindCase>& param) { return std::string(param.param.name); });

TEST_F(PhoneServiceTest, APhotoStoredWhereThereWasNoneIsUndoneOnceAndTheWindowIsTold) {
    // Gets one entry for the storing and one for the undo. The second undo is refused and must add
    // none, hence two entries at the end.
    std::vector<int> changed;
    m_service->onPictureChanged([&changed](int code) { changed.push_back(code); });
    const Phone phone = pairedPhone();
    const std::string before = pictureRows();

    ASSERT_EQ(postPhoto(phone, fixture::micellarWater, smallJpeg()).status, 200);
    EXPECT_EQ(storedFile(fixture::micellarWater), smallJpeg());
    EXPECT_EQ(m_service->photosStored(), 1);
    EXPECT_TRUE(m_service->pairedPhones().at(0).lastPhoto.has_value());

    EXPECT_EQ(postUndo(phone).status, 200);
    // Equal rows mean that the added row is gone: an emptied row left in its place would still
    // show up in the text.
    EXPECT_EQ(pictureRows(), before);
    // There is one step to undo and no more; the phone is now in the same position as one that has
    // stored nothing, and gets the same 404.
    EXPECT_EQ(postUndo(phone).status, 404);
    EXPECT_EQ(changed, (std::vector<int>{fixture::micellarWater, fixture::micellarWater}));
    // Undone by its phone, the change is no longer offered to a window's undo.
    EXPECT_FALSE(m_service->takeLastPictureChange().has_value());
}

TEST_F(PhoneServiceTest, TheNewestPhoneChangeIsGivenToAWindowOnce) {
    const Phone phone = pairedPhone();
    ASSERT_EQ(postPhoto(phone, fixture::micellarWater, smallJpeg()).status, 200);
    // Taking hands the change over: the next call, below, finds none, so two windows cannot both
    // undo the same photo.
    const std::optional<catalog::PictureChange> taken = m_service->takeLastPictureChange();
    ASSERT_TRUE(taken.has_value());
    // An addition, because the product had no picture before; the window needs the kind and the
    // code to know what undoing means.
    EXPECT_EQ(taken->kind, catalog::PictureChangeKind::Addition);
    EXPECT_EQ(taken->codprod, fixture::micellarWater);
    EXPECT_FALSE(m_service->takeLastPictureChange().has_value());
}

TEST_F(PhoneServiceTest, ReplacingAPictureAsksFirstAndUndoPutsTheOldOneBackByteForByte) {
    const Phone phone = pairedPhone();
    const std::string before = pictureRows();
    const std::vector<std::uint8_t> old = storedFile(fixture::soapJpeg);

    const RawReply asked = postPhoto(phone, fixture::soapJpeg, smallJpeg());
    // A 409 with a "pergunta" field is a question and not a failure: nothing is stored until the
    // photo comes again with the answer.
    EXPECT_EQ(asked.status, 409);
    EXPECT_EQ(jsonField(asked.body, "pergunta"), "substituir");
    EXPECT_NE(asked.body.find("101 – SABONETE"), std::string::npos) << asked.body;
    EXPECT_EQ(pictureRows(), before);

    const std::string seen = jsonField(asked.body, "vista");
    // The question carries the fingerprint of the picture it asks about, the same one that the
    // phone's page is shown, so the answer can be tied to that picture.
    EXPECT_EQ(seen, shownFingerprint(phone, fixture::soapJpeg));
    ASSERT_EQ(postPhoto(phone, fixture::soapJpeg, smallJpeg(), "vista=" + seen + "&substituir=1").status,
              200);
    EXPECT_EQ(storedFile(fixture::soapJpeg), smallJpeg());

    EXPECT_EQ(postUndo(phone).status, 200);
    EXPECT_EQ(storedFile(fixture::soapJpeg), old);
    // Stricter than the line before: that one compares the decoded file, this one the digest of
    // the stored text under its row number, so the old text must be back in its old row.
    EXPECT_EQ(pictureRows(), before);
}

TEST_F(PhoneServiceTest, OfTwoPhonesStoringIntoOneProductTheLaterIsToldThePictureChanged) {
    // Pairing the second phone retires the first one's token but not its session: both must work
    // side by side from here on.
    const Phone first = pairedPhone();
    const Phone second = pairedPhone();
    // Once with a picture to replace and once without any: in both cases the second phone must
    // learn that something was stored meanwhile.
    for (const int code : {fixture::soapJpeg, fixture::conditionerNoPicture}) {
        const std::string seen = shownFingerprint(first, code);
        EXPECT_EQ(seen, shownFingerprint(second, code));
        // Both phones send the same answer, since both have seen the same state of the product.
        const std::string answers = "vista=" + seen + "&substituir=1";
        // Quality 80, where smallJpeg uses 90, so that the two photos differ in their bytes and
        // storedFile tells whose was kept.
        const std::vector<std::uint8_t> firstPhoto = seed::encodeJpeg(twoColours(64, 48), 80);
        ASSERT_EQ(postPhoto(first, code, firstPhoto, answers).status, 200);

        const RawReply later = postPhoto(second, code, smallJpeg(), answers);
        EXPECT_EQ(later.status, 409) << code;
        // Having agreed to replace is not enough: the fingerprint is that of the earlier state, so
        // the question is "mudou" and no longer "substituir".
        EXPECT_EQ(jsonField(later.body, "pergunta"), "mudou") << code;
        EXPECT_EQ(storedFile(code), firstPhoto) << code;
        // Seen now, it may be replaced.
        EXPECT_EQ(
            postPhoto(second, code, smallJpeg(), "vista=" + jsonField(later.body, "vista") + "&substituir=1")
                .status,
            200);
        EXPECT_EQ(storedFile(code), smallJpeg()) << code;
        // The first phone's undo no longer applies: the picture changed since.
        EXPECT_EQ(postUndo(first).status, 409) << code;
        EXPECT_EQ(storedFile(code), smallJpeg()) << code;
    }
    seed::SeedConnection admin;
    seed::loadFixture(admin);
}

TEST_F(PhoneServiceTest, APhotoOfAnotherProductsBarcodeIsStoredOnlyOnceTheUserSaysSo) {
    const Phone phone = pairedPhone();
    const std::string before = pictureRows();
    // A photo whose label carries the lipstick's barcode, posted below as the picture of the
    // micellar water.
    seed::PhotoRecipe recipe;
    recipe.size = QSize(1600, 1200);
    recipe.labels = {seed::Label{.symbol = seed::Symbol::Ean13,
                                 .digits = seed::makeEan13(1234, fixture::lipstickBmp),
                                 .widthShare = 0.35}};
    const std::vector<std::uint8_t> photo = seed::barcodePhoto(recipe).jpeg;

    const RawReply asked = postPhoto(phone, fixture::micellarWater, photo);
    EXPECT_EQ(asked.status, 409) << asked.body;
    EXPECT_EQ(jsonField(asked.body, "pergunta"), "outroProduto");
    // The question names both products, the one the barcode belongs to and the one the photo was
    // sent for, so the user can see which is meant.
    EXPECT_NE(asked.body.find("do produto 104 – BATOM"), std::string::npos) << asked.body;
    EXPECT_NE(asked.body.find("no produto 108 – ÁGUA"), std::string::npos) << asked.body;
    EXPECT_EQ(pictureRows(), before);

    // This answer needs no fingerprint beside it: the product had no picture that could be
    // replaced.
    EXPECT_EQ(postPhoto(phone, fixture::micellarWater, photo, "mesmoAssim=1").status, 200);
    EXPECT_EQ(storedFile(fixture::micellarWater), photo);
    seed::SeedConnection admin;
    seed::loadFixture(admin);
}

TEST_F(PhoneServiceTest, APhotoOverThePacketLimitIsStoredOnlyReducedAndOnceAgreed) {
    seed::SeedConnection admin;
    // A global value applies to connections opened afterwards; this one keeps the limit it started
    // with.
    admin.execute("SET GLOBAL max_allowed_packet = 1048576");
    // The service's connections are made afresh, under the smaller limit.
    m_service.reset();
    startService();
    const Phone phone = pairedPhone();
    // A photo whose file fits in a packet, and whose text does not.
    const QImage drawn = seed::drawPhoto(7, 1600, 1200);
    std::vector<std::uint8_t> photo;
    for (int quality = 98; quality > 50 && images::encodedLength(photo.size()) <= 1048576U; quality -= 2)
        photo = seed::encodeJpeg(drawn, quality);
    // Brings down a file that is itself over the limit. Base64 writes 4 characters for 3 bytes, so
    // 786,432 bytes make exactly 1,048,576 characters: the photo must be larger than the first
    // number and no larger than the second.
    for (int quality = 50; photo.size() > 1048576U; quality -= 5)
        photo = seed::encodeJpeg(drawn, quality);
    // Guards the test itself: with a photo whose text fitted, the service would have nothing to
    // ask.
    ASSERT_GT(images::encodedLength(photo.size()), 1048576U);
    const std::string before = pictureRows();

    const RawReply asked = postPhoto(phone, fixture::micellarWater, photo);
    const RawReply reduced = postPhoto(phone, fixture::micellarWater, photo, "reduzir=1");
    const std::vector<std::uint8_t> stored = storedFile(fixture::micellarWater);
    // The limit holds for the whole server, so it goes up to 16 MiB again, and the fixture is
    // loaded, before the checks: a failing ASSERT would otherwise leave later tests with the small
    // one.
    admin.execute("SET GLOBAL max_allowed_packet = 16777216");
    seed::loadFixture(admin);

    EXPECT_EQ(asked.status, 409);
    EXPECT_EQ(jsonField(asked.body, "pergunta"), "reduzir");
    EXPECT_NE(asked.body.find("Reduzir e guardar?"), std::string::npos) << asked.body;
    ASSERT_EQ(reduced.status, 200) << reduced.body;
    // It is the text that must fit into a packet, so the length is taken after encoding and not
    // from the file.
    EXPECT_LE(images::encodedLength(stored.size()), 1048576U);
    EXPECT_FALSE(QImage::fromData(stored.data(), static_cast<int>(stored.size()), "JPEG").isNull());
}

TEST(PhoneServiceLosingItsServer, TellsThePhoneAndStoresNothing) {
    seed::SeedConnection admin;
    seed::loadFixture(admin);
    // One serving thread, so that the photo comes on the connection that is lost.
    phone::PhoneService service({.catalogue = {}, .threadCount = 1, .clock = phone::systemClock()});
    service.start("127.0.0.1", 0);
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    const std::string address = service.newPairingAddress("127.0.0.1");
    // Pairs and reads the form token by hand, because this test stands outside the fixture and has
    // none of its helpers.
    const RawReply paired =
        sendAndReceive(service.port(), "GET " + address.substr(address.find("/parear/")) +
                                           " HTTP/1.1\r\nHost: " + host + "\r\n" + closeEnd);
    const std::string cookie =
        paired.headers.at("set-cookie").substr(0, paired.headers.at("set-cookie").find(';'));
    const RawReply page = sendAndReceive(service.port(), "GET / HTTP/1.1\r\nHost: " + host +
                                                             "\r\nCookie: " + cookie + "\r\n" + closeEnd);
    std::smatch token;
    ASSERT_TRUE(std::regex_search(page.body, token, std::regex(R"x(content="([0-9a-f]{64})")x")));
    const std::vector<std::uint8_t> photo = smallJpeg();
    // Called twice with the same photo: once on the lost database connection and once after it.
    const auto upload = [&] {
        return sendAndReceive(service.port(),
                              "POST /api/foto/108 HTTP/1.1\r\nHost: " + host + "\r\nCookie: " + cookie +
                                  "\r\nX-Quelmora-Token: " + token[1].str() +
                                  "\r\nContent-Length: " + std::to_string(photo.size()) + "\r\n" + closeEnd +
                                  std::string(photo.begin(), photo.end()));
    };
    // Makes the one serving thread use its database connection, so that there is an open one to
    // lose.
    ASSERT_EQ(sendAndReceive(service.port(), "GET /api/produto/101 HTTP/1.1\r\nHost: " + host +
                                                 "\r\nCookie: " + cookie + "\r\n" + closeEnd)
                  .status,
              200);
    const std::string before = pictureRows();
    // Lists the other clients of the server and leaves out this connection, which has to send the
    // KILL statements, as well as the server's own daemon threads. Anything else using the same
    // server at this moment loses its connection too.
    admin.execute("SET @kill = (SELECT group_concat(id) FROM information_schema.processlist "
                  "WHERE id <> connection_id() AND command <> 'Daemon')");
    const std::string others = admin.scalar("SELECT @kill");
    // Cuts the list at its commas: for "7,9" the comma is at 1 and gives 7, then the search finds
    // none, min brings the end down to 3 and gives 9, and from becomes 4, past the end.
    for (std::size_t from = 0; from < others.size();) {
        const std::size_t comma = std::min(others.find(',', from), others.size());
        // A connection that ended by itself meanwhile is not there to kill.
        try {
            admin.execute("KILL CONNECTION " + others.substr(from, comma - from));
        } catch (const std::exception&) {
        }
        from = comma + 1;
    }

    const RawReply lost = upload();
    EXPECT_EQ(lost.status, 503);
    EXPECT_NE(lost.body.find("Sem conexão com o banco de dados"), std::string::npos) << lost.body;
    EXPECT_EQ(pictureRows(), before);
    // The next photo connects afresh.
    EXPECT_EQ(upload().status, 200);
    seed::loadFixture(admin);
}

// A client that keeps a connection busy without ever completing a request: it opens with `start`, then
// sends `chunk` every `interval` until the service ends the connection, which it must do within
// `endsWithin`. In the texts, HOST, COOKIE and FORM stand as in HostileCase.
struct AbuseCase {
    const char* name;
    std::string start;
    std::string chunk;
    // Zero means sending again at once, as fast as the socket takes it.
    std::chrono::milliseconds interval;
    // Chosen to lie between the limit that must act and those that must not: 5 s is above the 2 s
    // for the head and the 3 s for the request but below the idle time of 6 s, while 1 s is below
    // all three and leaves only the head's length to end the connection.
    std::chrono::milliseconds endsWithin;
};

// Limits shorter than the service's own, and apart from each other, so that a case tells which one ended
// it.
const phone::RequestLimits shortLimits{
    .headBytes = 16 * 1024, .headTime = 2s, .idleTime = 6s, .requestTime = 3s};

// The same fixture with a service under shortLimits, so that a case is over within seconds.
class AbusiveClients : public PhoneServiceTest, public ::testing::WithParamInterface<AbuseCase> {
protected:
    // The base constructor has already started a service with the default limits. That one is
    // given up, and the port set back to 0, so that the new service gets a free port instead of
    // asking for the one just released.
    AbusiveClients() {
        m_service.reset();
        m_port = 0;
        startService(shortLimits);
    }
};

TEST_P(AbusiveClients, HoldTheServiceOnlyUntilALimitEndsTheirConnection) {
    const Phone phone = pairedPhone();
    const std::map<std::string, std::string> places{
        {"HOST", host()}, {"COOKIE", phone.cookie}, {"FORM", phone.formToken}};
    // Measured with the real clock: the fixture's own stands still unless a test calls wait().
    const auto began = std::chrono::steady_clock::now();
    RawConnection connection(m_port, GetParam().endsWithin);
    connection.send(withPlaces(GetParam().start, places));
    // Goes on until the time is up, the connection is seen to have ended or a send fails. Why it
    // stopped does not matter here, as the checks below look at the connection itself.
    while (std::chrono::steady_clock::now() - began < GetParam().endsWithin && !connection.isEndedNow() &&
           connection.trySend(GetParam().chunk))
        std::this_thread::sleep_for(GetParam().interval);
    // If the end has not been seen yet, this waits for it, which can take beyond endsWithin
    // counted from the start; the time is therefore checked on its own afterwards.
    EXPECT_TRUE(connection.isEndedNow() || connection.endsWithinPatience());
    EXPECT_LT(std::chrono::steady_clock::now() - began, GetParam().endsWithin);
    EXPECT_EQ(getAs(phone, "/api/produto/101").status, 200);
}

// SlowBody announces 10,000 bytes and sends four a second, which would take over 40 minutes, and
// no pause is long enough for the idle limit: the limit on the whole request has to end it.
INSTANTIATE_TEST_SUITE_P(
    PhoneService, AbusiveClients,
    ::testing::Values(
        // Past 16 KiB of head at full speed: ended by the head's length, long before its time.
        AbuseCase{"EndlessHeaderLine", "GET / HTTP/1.1\r\nHost: HOST\r\nX-Long: ", std::string(1024, 'a'),
                  0ms, 1s},
        AbuseCase{"EndlessRequestLine", "GET /", std::string(1024, 'a'), 0ms, 1s},
        AbuseCase{"EndlessHeaders", "GET / HTTP/1.1\r\nHost: HOST\r\n",
                  [] {
                      // Each line is 11 bytes, so a chunk is 704 and the 24th passes the 16 KiB
                      // allowed for a head.
                      std::string headers;
                      for (int i = 0; i < 64; ++i)
                          headers += "X-More: b\r\n";
                      return headers;
                  }(),
                  0ms, 1s},
        // A header every quarter second, each read well within the idle time: ended by the head's time.
        AbuseCase{"SlowlorisHead", "GET / HTTP/1.1\r\nHost: HOST\r\n", "X-More: b\r\n", 250ms, 5s},
        // A body byte every quarter second: ended by the request's time.
        AbuseCase{"SlowBody",
                  "POST /api/sair HTTP/1.1\r\nHost: HOST\r\nCookie: COOKIE\r\nX-Quelmora-Token: FORM\r\n"
                  "Content-Length: 10000\r\n\r\n",
                  "a", 250ms, 5s}),
    [](const ::testing::TestParamInfo<AbuseCase>& param) { return std::string(param.param.name); });

// A photo for "Ler código de barras": a label carrying `digits` on a phone's photo, or no label at all.
std::string labelPhoto(const std::string& digits) {
    seed::PhotoRecipe recipe;
    recipe.size = QSize(1600, 1200);
    // Empty digits leave the list of labels empty, which makes the photo for the NoBarcode case.
    if (!digits.empty())
        recipe.labels.push_back({.digits = digits, .widthShare = 0.3, .angle = 12});
    const std::vector<std::uint8_t> jpeg = seed::barcodePhoto(recipe).jpeg;
    // Returned as a string to be joined straight to the request; bytes of zero are kept, and its
    // size is the length announced.
    return {jpeg.begin(), jpeg.end()};
}

// A photo posted to "Ler código de barras", the catalogue as `change` leaves it, and the answer: the
// product it opens, or the status and a piece of the message the page shows.
struct BarcodeCase {
    const char* name;
    std::string photo;
    std::string change; // a statement run on the fixture before the photo is sent
    int status;
    int code;            // on 200
    std::string message; // otherwise
};

class ReadingABarcode : public PhoneServiceTest, public ::testing::WithParamInterface<BarcodeCase> {
protected:
    // Runs even when the test has failed or left early, so a changed catalogue does not reach the
    // next case. Cases that change nothing skip the loading.
    ~ReadingABarcode() override {
        if (!GetParam().change.empty()) {
            seed::SeedConnection admin;
            seed::loadFixture(admin);
        }
    }
};

TEST_P(ReadingABarcode, OpensTheOneListedProductItShows) {
    // The change is made before the photo is sent, over a connection that is closed again at the
    // end of this block.
    if (!GetParam().change.empty()) {
        seed::SeedConnection admin;
        admin.execute(GetParam().change);
    }
    const Phone phone = pairedPhone();
    const RawReply reply = sendAndReceive(
        m_port, "POST /api/ler-codigo HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                    "\r\nX-Quelmora-Token: " + phone.formToken + "\r\nOrigin: http://" + host() +
                    "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                    std::to_string(GetParam().photo.size()) + "\r\n" + closeEnd + GetParam().photo);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    // On success the reply must name exactly one product; otherwise the page has only the message
    // to show, so a piece of it is looked for.
    if (GetParam().status == 200)
        EXPECT_EQ(codesIn(reply.body), std::vector<int>{GetParam().code});
    else
        EXPECT_NE(reply.body.find(GetParam().message), std::string::npos) << reply.body;
}

// Used both for the label in the photo and in the UPDATE statements, so that picture and column
// hold the same digits.
const std::string soapBarcode = seed::makeEan13(1234, fixture::soapJpeg);

// In TwoProductsWithThatBarcode, product 102 is given the soap's barcode while 101 keeps it, so
// the service cannot choose and answers 409. Bytes that are no photo get 404 with a message here,
// whereas sent as a product's picture they get 415.
INSTANTIATE_TEST_SUITE_P(
    PhoneService, ReadingABarcode,
    ::testing::Values(
        BarcodeCase{"ADemoProductsBarcode", labelPhoto(soapBarcode), "", 200, fixture::soapJpeg, ""},
        // The column holds the EAN-13 as a GTIN-14, with a leading zero and a blank: still that product.
        BarcodeCase{"TheBarcodeWrittenAnotherWay", labelPhoto(soapBarcode),
                    "UPDATE beleza.cadprod SET ean13=' 0" + soapBarcode + "' WHERE codprod=101", 200,
                    fixture::soapJpeg, ""},
        BarcodeCase{"NoBarcode", labelPhoto(""), "", 404, 0, "Nenhum código de barras foi lido na foto"},
        BarcodeCase{"TheBarcodeOfAProductNotListed",
                    labelPhoto(seed::makeEan13(1234, fixture::firstExcluded)), "", 404, 0,
                    "não é de nenhum produto à venda"},
        BarcodeCase{"TwoProductsWithThatBarcode", labelPhoto(soapBarcode),
                    "UPDATE beleza.cadprod SET ean13='" + soapBarcode + "' WHERE codprod=102", 409, 0,
                    "é de mais de um produto: 101 – SABONETE"},
        BarcodeCase{"NoPicture", "Este texto não é uma foto.", "", 404, 0, "A foto não pôde ser lida"}),
    [](const ::testing::TestParamInfo<BarcodeCase>& param) { return std::string(param.param.name); });

TEST_F(PhoneServiceTest, ABarcodePhotoOverThePacketLimitIsRefusedBeforeItIsRead) {
    const Phone phone = pairedPhone();
    seed::SeedConnection admin;
    // Worked out from the limit the server has now, so the test holds whatever that is set to.
    const std::uint64_t largest =
        images::largestEncodable(std::stoull(admin.scalar("SELECT @@max_allowed_packet")));
    const std::string request = "POST /api/ler-codigo HTTP/1.1\r\nHost: " + host() +
                                "\r\nCookie: " + phone.cookie + "\r\nX-Quelmora-Token: " + phone.formToken +
                                "\r\nContent-Length: ";
    // The largest photo is let through to the reading (cut short here: the reply says so), one byte more
    // is not.
    RawConnection fits(m_port, 2s);
    fits.send(request + std::to_string(largest) + "\r\n\r\n");
    // No body is sent, so silence until the two seconds are over means that the announced length
    // was accepted; a refusal would have come at once, as it does for the next connection.
    EXPECT_THROW(fits.receive(), std::runtime_error);
    RawConnection tooLarge(m_port, 2s);
    tooLarge.send(request + std::to_string(largest + 1) + "\r\n\r\n");
    // One byte more is refused from the header alone, before any of the photo has been sent.
    EXPECT_EQ(tooLarge.receive().status, 413);
}

// The service over HTTPS, with its certificate in a folder of the test's own.
class PhoneServiceOverHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        seed::SeedConnection admin;
        seed::loadFixture(admin);
    }

    // The folder "dados" is not there before the first start. A second call in the same test gets
    // the same folder and so finds what the first service left in it. The caller owns the service
    // and must keep it while a client uses it.
    std::unique_ptr<phone::PhoneService> startedService() {
        auto service = std::make_unique<phone::PhoneService>(
            phone::PhoneService::Options{.catalogue = {}, .httpsCertificateFolder = m_folder / "dados"});
        service->start("127.0.0.1", 0);
        return service;
    }

    // The certificate is the service's own, which nobody vouches for: trusted here as the phone's user
    // trusts it once.
    static std::unique_ptr<httplib::SSLClient> clientOf(const phone::PhoneService& service) {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.port());
        client->enable_server_certificate_verification(false);
        return client;
    }

    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened gives an empty text, which the search for "BEGIN
        // CERTIFICATE" then reports.
        return {std::istreambuf_iterator<char>(file), {}};
    }

    // Must stand before m_folder, which is initialised from its path. The folder is removed with
    // the fixture, so each test begins without a certificate.
    QTemporaryDir m_temporary;
    std::filesystem::path m_folder = m_temporary.path().toStdString();
};

TEST_F(PhoneServiceOverHttps, PairsAndServesWithASecureCookieAndItsOwnOrigin) {
    const auto service = startedService();
    const std::string address = service->newPairingAddress("127.0.0.1");
    const std::string host = "127.0.0.1:" + std::to_string(service->port());
    ASSERT_TRUE(address.starts_with("https://" + host + "/parear/")) << address;

    const auto client = clientOf(*service);
    const auto paired = client->Get(address.substr(address.find("/parear/")));
    // The result is empty when the connection or the TLS handshake fails; the ASSERT prints the
    // reason before anything is read from it.
    ASSERT_TRUE(paired) << httplib::to_string(paired.error());
    EXPECT_EQ(paired->status, 303);
    const std::string setCookie = paired->get_header_value("Set-Cookie");
    // Secure keeps a browser from sending the cookie over plain HTTP.
    EXPECT_TRUE(setCookie.ends_with("; Secure")) << setCookie;
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));

    const auto search = client->Get("/api/busca?texto=sab", {{"Cookie", cookie}});
    ASSERT_TRUE(search);
    EXPECT_EQ(codesIn(search->body), std::vector<int>{fixture::soapJpeg});

    const auto page = client->Get("/", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    std::smatch token;
    ASSERT_TRUE(
        std::regex_search(page->body, token, std::regex(R"x(name="quelmora-token" content="([0-9a-f]+)")x")));
    // Cookie, form token and host are right and only the scheme differs, which alone must bring a
    // 403. This goes before the accepted request, because leaving ends the session and the refusal
    // would then have another cause.
    const httplib::Headers plainOrigin{
        {"Cookie", cookie}, {"X-Quelmora-Token", token[1].str()}, {"Origin", "http://" + host}};
    EXPECT_EQ(client->Post("/api/sair", plainOrigin, "", "text/plain")->status, 403);
    const httplib::Headers ownOrigin{
        {"Cookie", cookie}, {"X-Quelmora-Token", token[1].str()}, {"Origin", "https://" + host}};
    EXPECT_EQ(client->Post("/api/sair", ownOrigin, "", "text/plain")->status, 204);
}

TEST_F(PhoneServiceOverHttps, MakesItsCertificateOnceWithAKeyOnlyTheUserReads) {
    std::string certificate;
    {
        // The block ends the first service, so the second one starts from the files on disk as it
        // would in a new run of the program.
        const auto first = startedService();
        certificate = fileText(m_folder / "dados" / "celulares-https.crt");
        ASSERT_NE(certificate.find("BEGIN CERTIFICATE"), std::string::npos);
    }
    struct stat key {};
    ASSERT_EQ(stat((m_folder / "dados" / "celulares-https.key").c_str(), &key), 0);
    // Reading and writing for the owner, nothing for anyone else.
    EXPECT_EQ(key.st_mode & 0777, 0600U);
    struct stat folder {};
    ASSERT_EQ(stat((m_folder / "dados").c_str(), &folder), 0);
    // 077 picks out the bits of the group and of others: none may be set, while the owner's are
    // left open.
    EXPECT_EQ(folder.st_mode & 077, 0U);

    const auto second = startedService();
    // The same text after a second start: a phone that has accepted the certificate once goes on
    // meeting the same one.
    EXPECT_EQ(fileText(m_folder / "dados" / "celulares-https.crt"), certificate);
    const auto client = clientOf(*second);
    const auto reply = client->Get("/api/busca?texto=sab");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    // Without a cookie 401 is the right answer, and that it came at all shows that the kept
    // certificate and key still work together.
    EXPECT_EQ(reply->status, 401);
}

TEST_F(PhoneServiceOverHttps, APlainRequestGetsNothing) {
    const auto service = startedService();
    RawConnection connection(service->port(), 2s);
    connection.send("GET /api/busca?texto=sab HTTP/1.1\r\nHost: 127.0.0.1:" +
                    std::to_string(service->port()) + "\r\n" + closeEnd);
    // Not even an error page comes back: the bytes do not begin a TLS handshake, so there is no
    // HTTP reply to read and receive throws.
    EXPECT_THROW(connection.receive(), std::runtime_error);
}

} // namespace
