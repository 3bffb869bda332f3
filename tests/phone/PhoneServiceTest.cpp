#include "phone/PhoneService.h"

#include "RawHttp.h"
#include "images/Base64.h"
#include "seed/Fixture.h"
#include "seed/PhonePhotos.h"
#include "seed/SeedConnection.h"

#include <QImage>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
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

bool leaksProductData(const RawReply& reply) {
    for (const std::string& text : productData)
        if (reply.body.find(text) != std::string::npos)
            return true;
    return false;
}

std::string header(const RawReply& reply, const std::string& name) {
    const auto found = reply.headers.find(name);
    return found == reply.headers.end() ? std::string() : found->second;
}

// The codes in a search's JSON reply, in order.
std::vector<int> codesIn(const std::string& json) {
    std::vector<int> codes;
    const std::regex code(R"("codigo":(\d+))");
    for (auto match = std::sregex_iterator(json.begin(), json.end(), code); match != std::sregex_iterator();
         ++match)
        codes.push_back(std::stoi((*match)[1].str()));
    return codes;
}

std::string percentEncoded(const std::string& text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xf];
        }
    }
    return encoded;
}

class PhoneServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        seed::SeedConnection admin;
        seed::loadFixture(admin);
    }

    PhoneServiceTest() { startService(); }

    void startService() {
        m_service = std::make_unique<phone::PhoneService>(phone::PhoneService::Options{
            .catalogue = {}, .threadCount = 64, .clock = [this] { return now(); }});
        m_service->start("127.0.0.1", m_port);
        m_port = m_service->port();
    }

    std::chrono::steady_clock::time_point now() const { return m_start + m_elapsed.load(); }
    void wait(std::chrono::seconds time) { m_elapsed = m_elapsed.load() + time; }

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The pairing token of a new QR address.
    std::string newToken() {
        const std::string address = m_service->newPairingAddress("127.0.0.1");
        return address.substr(address.rfind('/') + 1);
    }

    RawReply get(const std::string& path, const std::string& extraHeaders = {}) {
        return sendAndReceive(m_port, "GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extraHeaders +
                                          "Connection: close\r\n\r\n");
    }

    RawReply pairWith(const std::string& token) { return get("/parear/" + token); }

    // A paired phone's session cookie and form token.
    struct Phone {
        std::string cookie;
        std::string formToken;
    };
    Phone pairedPhone() {
        const RawReply paired = pairWith(newToken());
        const std::string setCookie = paired.headers.at("set-cookie");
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

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<std::chrono::seconds> m_elapsed{0s};
    int m_port = 0;
    std::unique_ptr<phone::PhoneService> m_service;
};

TEST_F(PhoneServiceTest, PairingSetsAStrictSessionCookieAndLeavesTheTokenOutOfTheAddress) {
    const RawReply paired = pairWith(newToken());
    EXPECT_EQ(paired.status, 303);
    EXPECT_EQ(paired.headers.at("location"), "/");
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
    wait(9min + 59s);
    EXPECT_EQ(pairWith(token).status, 303);
    wait(1s);
    EXPECT_EQ(pairWith(token).status, 403);

    const std::string replaced = newToken();
    newToken();
    EXPECT_EQ(pairWith(replaced).status, 403);
}

TEST_F(PhoneServiceTest, RepeatedFailuresFromOneAddressAreSlowedDownForAMinute) {
    const std::string token = newToken();
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(pairWith(std::string(64, 'a')).status, 403);
    const RawReply slowed = pairWith(token);
    EXPECT_EQ(slowed.status, 429);
    EXPECT_EQ(slowed.headers.at("retry-after"), "60");
    EXPECT_EQ(get("/api/busca?texto=sab", "Cookie: sessao=" + std::string(64, 'b') + "\r\n").status, 429);
    wait(60s);
    EXPECT_EQ(pairWith(token).status, 303);
}

TEST_F(PhoneServiceTest, StoppingForgetsEverySession) {
    const Phone phone = pairedPhone();
    ASSERT_EQ(getAs(phone, "/api/busca?texto=sab").status, 200);
    m_service->stop();
    m_service->start("127.0.0.1", m_port);
    const RawReply after = getAs(phone, "/api/busca?texto=sab");
    EXPECT_EQ(after.status, 401);
    EXPECT_FALSE(leaksProductData(after));
}

TEST_F(PhoneServiceTest, LeavingEndsTheSession) {
    const Phone phone = pairedPhone();
    const RawReply left =
        sendAndReceive(m_port, "POST /api/sair HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                                   "\r\nX-Quelmora-Token: " + phone.formToken + "\r\nOrigin: http://" +
                                   host() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(left.status, 204);
    EXPECT_EQ(getAs(phone, "/api/busca?texto=sab").status, 401);
}

// A request a stranger on the shop's network may send, and what it must get. In the request, HOST stands for
// the service's host, COOKIE for a paired phone's cookie, FORM for its form token.
struct HostileCase {
    const char* name;
    std::string request;
    int status;
};

class HostileRequests : public PhoneServiceTest, public ::testing::WithParamInterface<HostileCase> {};

std::string withPlaces(std::string text, const std::map<std::string, std::string>& places) {
    for (const auto& [name, value] : places)
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

TEST_P(HostileRequests, AreRefusedWithoutProductDataAndWithTheSafetyHeaders) {
    const Phone phone = pairedPhone();
    const RawReply reply = sendAndReceive(
        m_port, withPlaces(GetParam().request,
                           {{"HOST", host()}, {"COOKIE", phone.cookie}, {"FORM", phone.formToken}}));
    EXPECT_EQ(reply.status, GetParam().status);
    EXPECT_FALSE(leaksProductData(reply)) << reply.body;
    EXPECT_EQ(header(reply, "content-security-policy"), "default-src 'self'");
    EXPECT_EQ(header(reply, "x-content-type-options"), "nosniff");
    // The phone's own session still works afterwards.
    EXPECT_EQ(getAs(phone, "/api/produto/101").status, 200);
}

const std::string closeEnd = "Connection: close\r\n\r\n";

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
                    413}),
    [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

// A search's text and the products it must find, as the listing's search finds them: the text escaped, a
// percent sign or an underscore still a wildcard; and digits find a product by its code or barcode too.
struct SearchCase {
    const char* name;
    std::string text;
    std::vector<int> codes;
};

class PhoneSearch : public PhoneServiceTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(PhoneSearch, FindsWhatTheListingFinds) {
    const Phone phone = pairedPhone();
    const RawReply reply = getAs(phone, "/api/busca?texto=" + percentEncoded(GetParam().text));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(codesIn(reply.body), GetParam().codes);
}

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
    RawReply next = getAs(phone, "/api/proximo-sem-imagem");
    while (next.status == 200) {
        queue.push_back(codesIn(next.body).at(0));
        next = getAs(phone, "/api/proximo-sem-imagem/" + std::to_string(queue.back()));
    }
    EXPECT_EQ(next.status, 404);
    // ÁGUA, COLÔNIA (NULL text), CONDICIONADOR, DESODORANTE, ESMALTE (empty text), MÁSCARA (not a picture).
    EXPECT_EQ(queue, (std::vector<int>{fixture::micellarWater, fixture::cologneNullFoto,
                                       fixture::conditionerNoPicture, fixture::deodorantNoReference,
                                       fixture::nailPolishEmptyFoto, fixture::mascaraNotAPicture}));
}

TEST(PhoneServiceWithoutCatalogue, SaysTheServerCannotBeReachedAndGoesOnServing) {
    // A port on loopback where nothing listens: every connection is refused at once.
    catalog::ConnectionSettings unreachable{.server = "127.0.0.1", .port = 9};
    phone::PhoneService service({.catalogue = unreachable});
    service.start("127.0.0.1", 0);
    const std::string address = service.newPairingAddress("127.0.0.1");
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    const RawReply paired =
        sendAndReceive(service.port(), "GET " + address.substr(address.find("/parear/")) +
                                           " HTTP/1.1\r\nHost: " + host + "\r\n" + closeEnd);
    const std::string setCookie = paired.headers.at("set-cookie");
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
    const QImage thumbnail = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.body.data()),
                                              static_cast<int>(jpeg.body.size()), "JPEG");
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 160);
    const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    EXPECT_NEAR(centre.green(), fixture::soapColour.green(), 8);
    EXPECT_NEAR(centre.red(), fixture::soapColour.red(), 8);

    const RawReply bmp = getAs(phone, "/foto/" + std::to_string(fixture::lipstickBmp) + "/tela");
    EXPECT_EQ(bmp.status, 200);
    EXPECT_EQ(header(bmp, "content-type"), "image/jpeg");

    for (const int code : {fixture::micellarWater, fixture::mascaraNotAPicture, fixture::nailPolishEmptyFoto,
                           fixture::cologneNullFoto})
        EXPECT_EQ(getAs(phone, "/foto/" + std::to_string(code) + "/tela").status, 404) << code;
}

TEST_F(PhoneServiceTest, APhonePhotoLyingOnItsSideComesUpright) {
    QImage upright(120, 200, QImage::Format_RGB32);
    upright.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            upright.setPixelColor(x, y, Qt::red);
    seed::SeedConnection admin;
    admin.execute("INSERT INTO beleza.fotoproduto (codprod, foto) VALUES (" +
                  std::to_string(fixture::micellarWater) + ", '" +
                  images::EncodeBase64(seed::phonePhoto(upright)) + "')");
    const Phone phone = pairedPhone();
    const RawReply reply = getAs(phone, "/foto/" + std::to_string(fixture::micellarWater) + "/tela");
    seed::loadFixture(admin);

    ASSERT_EQ(reply.status, 200);
    const QImage shown = QImage::fromData(reinterpret_cast<const uchar*>(reply.body.data()),
                                          static_cast<int>(reply.body.size()), "JPEG");
    ASSERT_EQ(shown.size(), upright.size());
    EXPECT_GT(shown.pixelColor(60, 20).red(), 200);
    EXPECT_GT(shown.pixelColor(60, 180).blue(), 200);
}

TEST_F(PhoneServiceTest, FiftyIdleConnectionsLeaveTheServiceServing) {
    const Phone phone = pairedPhone();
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

TEST_F(PhoneServiceTest, AHugeBodyIsRefusedBeforeItIsRead) {
    const Phone phone = pairedPhone();
    RawConnection connection(m_port);
    // Only the headers are sent: the reply can only come if the service does not wait for the body.
    connection.send("POST /api/sair HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + phone.cookie +
                    "\r\nX-Quelmora-Token: " + phone.formToken + "\r\nContent-Length: 2147483648\r\n\r\n");
    const RawReply reply = connection.receive();
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(header(reply, "connection"), "close");
    EXPECT_EQ(getAs(phone, "/api/produto/101").status, 200);
}

} // namespace
