// The window following a phone's store of a 12 MP photo while the phones' service answers a phone's searches:
// from the service's word of the change to the window showing it (the list read again with its preview, the
// details page on that product, the count); gui_stall_ms is the longest the window's thread went without
// taking its events meanwhile.
#include "BenchDatabase.h"
#include "CountingDialogs.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "PostedKeys.h"
#include "RawHttp.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "images/Base64.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"
#include "ui/phone/PhonesDialog.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quelmora;

namespace {

// A database of its own on the benchmark server, so that the stored photos disturb no other benchmark.
constexpr const char* database = "quelmora_phone_follow";
constexpr int product = 1;

// A phone on the service at `address` (its QR address), searching again and again until it is told to stop.
class SearchingPhone {
public:
    explicit SearchingPhone(const QString& address)
        : m_host(QUrl(address).host().toStdString())
        , m_port(QUrl(address).port())
        , m_cookie(pair(QUrl(address).path().toStdString())) {
        m_searching = std::thread([this] {
            while (!m_stop)
                get("/api/busca?texto=a");
        });
    }
    ~SearchingPhone() {
        m_stop = true;
        m_searching.join();
    }
    SearchingPhone(const SearchingPhone&) = delete;
    SearchingPhone& operator=(const SearchingPhone&) = delete;

private:
    test::RawReply get(const std::string& path) const {
        test::RawConnection connection(m_host, m_port);
        connection.send("GET " + path + " HTTP/1.1\r\nHost: " + m_host + ":" + std::to_string(m_port) +
                        "\r\nCookie: " + m_cookie + "\r\nConnection: close\r\n\r\n");
        return connection.receive();
    }
    std::string pair(const std::string& pairingPath) const {
        const std::string setCookie = get(pairingPath).headers.at("set-cookie");
        return setCookie.substr(0, setCookie.find(';'));
    }

    std::string m_host;
    int m_port;
    std::string m_cookie;
    std::atomic<bool> m_stop = false;
    std::thread m_searching;
};

void BM_PhoneStoreFollowed(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    seed::createCatalogSchema(admin, database);
    admin.execute(std::string("INSERT INTO ") + database +
                  ".cadprod (codprod, descricao, Referencia, ean13) VALUES (" + std::to_string(product) +
                  ", 'FOTO DO CELULAR', 'CEL-12MP', '7890000000017')");
    const std::string photoText = images::EncodeBase64(seed::encodeJpeg(seed::drawPhoto(7, 4000, 3000), 95));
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
    const SearchingPhone phone(phones.pairingAddress());

    // The phone's store as the service makes it: on a thread and a connection of its own, then its word.
    const auto storeFromPhone = [&phones, &photoText](bool stores) {
        seed::SeedConnection phoneConnection;
        phoneConnection.execute(std::string("DELETE FROM ") + database + ".fotoproduto");
        if (stores)
            phoneConnection.execute(std::string("INSERT INTO ") + database +
                                    ".fotoproduto (codprod, foto) VALUES (" + std::to_string(product) +
                                    ", '" + phoneConnection.escape(photoText) + "')");
        emit phones.pictureChanged(product);
    };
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
        state.PauseTiming();
        std::thread(storeFromPhone, false).join();
        followed(false);
        state.ResumeTiming();
        heartbeat.start();
        std::thread storing(storeFromPhone, true);
        followed(true);
        storing.join();
        longestStall = std::max(longestStall, heartbeat.stop());
    }
    if (dialogs.shown != 0)
        state.SkipWithError("the window showed a message");
    state.counters["gui_stall_ms"] = longestStall;
}

} // namespace

QUELMORA_BENCHMARK(BM_PhoneStoreFollowed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
