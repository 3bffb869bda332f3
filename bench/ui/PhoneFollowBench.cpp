// The window following a phone's store of a 12 MP photo while the phones' service answers a phone's searches:
// from the phone's first byte of the upload, over loopback to the service the window's dialog started, to the
// window showing the change the service's listener told it of (the list read again with its preview, the
// details page on that product, the count); gui_stall_ms is the longest the window's thread went without
// taking its events meanwhile.
#include "BenchDatabase.h"
#include "CountingDialogs.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "LargePhotos.h"
#include "PostedKeys.h"
#include "RawHttp.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"
#include "ui/phone/PhonesDialog.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quelmora;

namespace {

// A database of its own on the benchmark server, so that the stored photos disturb no other benchmark.
constexpr const char* database = "quelmora_phone_follow";

// A phone paired with the service at `address` (its QR address), over loopback as a phone's browser: it
// stores photos and undoes them through the page's own routes, while another of its tabs searches again and
// again.
class Phone {
public:
    explicit Phone(const QString& address)
        : m_host(QUrl(address).host().toStdString())
        , m_port(QUrl(address).port())
        , m_cookie(pair(QUrl(address).path().toStdString()))
        , m_formToken(formToken()) {
        m_searching = std::thread([this] {
            while (!m_stop)
                send("GET /api/busca?texto=a HTTP/1.1\r\n");
        });
    }
    ~Phone() {
        m_stop = true;
        m_searching.join();
    }
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // Sends the photo as the page does, answering its questions (the replacement of the product's picture, a
    // reduction) as the page's user says yes, until it is stored.
    void store(int code, const std::vector<std::uint8_t>& photo) const {
        std::string answers;
        for (int asked = 0; asked < 3; ++asked) {
            const test::RawReply reply =
                send("POST /api/foto/" + std::to_string(code) + (answers.empty() ? "" : "?" + answers) +
                         " HTTP/1.1\r\nX-Quelmora-Token: " + m_formToken +
                         "\r\nContent-Length: " + std::to_string(photo.size()) + "\r\n",
                     std::string_view(reinterpret_cast<const char*>(photo.data()), photo.size()));
            if (reply.status == 200)
                return;
            std::smatch question;
            if (reply.status != 409 ||
                !std::regex_search(reply.body, question,
                                   std::regex(R"x("pergunta":"([a-zA-Z]+)".*"vista":"([0-9a-f]*)")x")))
                throw std::runtime_error("the photo was not stored: " + std::to_string(reply.status) + " " +
                                         reply.body);
            answers += (answers.empty() ? "" : "&") + question[1].str() + "=1&vista=" + question[2].str();
        }
        throw std::runtime_error("the page kept asking");
    }

    // "Desfazer" on the phone's page.
    void undo() const {
        const test::RawReply reply = send("POST /api/desfazer HTTP/1.1\r\nX-Quelmora-Token: " + m_formToken +
                                          "\r\nContent-Length: 0\r\n");
        if (reply.status != 200)
            throw std::runtime_error("the photo was not undone: " + std::to_string(reply.status));
    }

private:
    test::RawReply send(const std::string& head, std::string_view body = {}) const {
        test::RawConnection connection(m_host, m_port, std::chrono::seconds(30));
        connection.send(head + "Host: " + m_host + ":" + std::to_string(m_port) +
                        (m_cookie.empty() ? std::string() : "\r\nCookie: " + m_cookie) +
                        "\r\nConnection: close\r\n\r\n" + std::string(body));
        return connection.receive();
    }
    std::string pair(const std::string& pairingPath) const {
        const std::string setCookie = send("GET " + pairingPath + " HTTP/1.1\r\n").headers.at("set-cookie");
        return setCookie.substr(0, setCookie.find(';'));
    }
    std::string formToken() const {
        std::smatch token;
        const std::string page = send("GET / HTTP/1.1\r\n").body;
        if (!std::regex_search(page, token, std::regex(R"x(name="quelmora-token" content="([0-9a-f]+)")x")))
            throw std::runtime_error("the phones' page carries no form token");
        return token[1].str();
    }

    std::string m_host;
    int m_port;
    std::string m_cookie;
    std::string m_formToken;
    std::atomic<bool> m_stop = false;
    std::thread m_searching;
};

void BM_PhoneStoreFollowed(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    bench::preparePhotoDatabase(admin, database);
    const std::vector<std::uint8_t>& photo = bench::largePhoto(12);
    bench::CountingDialogs dialogs;
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    catalog::ConnectionSettings settings;
    settings.database = database;
    ui::TfrmQuelmora window(application, settings);
    window.show();
    bench::waitUntilSettled(window);
    if (window.qryLista.recordCount() != 1)
        throw std::runtime_error("the search did not list the product");
    window.DBGrid1DblClick();
    window.openPhonesDialog();
    ui::PhonesDialog& phones = *window.phonesDialog();
    if (!phones.isServing())
        throw std::runtime_error("the phones' service did not start");
    const Phone phone(phones.pairingAddress());

    const auto followed = [&window](bool shows) {
        if (!bench::runEventsUntil([&] {
                return !window.hasWorkUnderWay() && window.img2->picture().isEmpty() != shows &&
                       window.Image1->picture().isEmpty() != shows;
            }))
            throw std::runtime_error("the window did not follow the phone's change");
    };
    bench::Heartbeat heartbeat;
    double longestStall = 0;
    for (auto _ : state) {
        heartbeat.start();
        std::thread storing([&] { phone.store(bench::photoProduct, photo); });
        followed(true);
        storing.join();
        longestStall = std::max(longestStall, heartbeat.stop());
        state.PauseTiming();
        std::thread([&] { phone.undo(); }).join();
        followed(false);
        state.ResumeTiming();
    }
    if (dialogs.shown != 0)
        state.SkipWithError("the window showed a message");
    state.counters["gui_stall_ms"] = longestStall;
}

} // namespace

QUELMORA_BENCHMARK(BM_PhoneStoreFollowed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
