// The phones' page over loopback, on the demo catalogue (5,000 products): loading the page (its HTML, script
// and style, each on a connection of its own, as a phone's first visit does), and a search's reply beside the
// bare search statement that it runs.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "RawHttp.h"
#include "catalog/Connection.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "phone/PhoneService.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>

namespace {

using namespace quelmora;

// A text that many demo products hold, so that the search's reply carries its full hundred rows.
constexpr std::string_view searchText = "a";

// The service on loopback with one paired phone.
class PairedService {
public:
    PairedService() {
        bench::demoDatabase();
        m_service.start("127.0.0.1", 0);
        const std::string address = m_service.newPairingAddress("127.0.0.1");
        const test::RawReply paired = get(address.substr(address.find("/parear/")));
        const std::string& setCookie = paired.headers.at("set-cookie");
        m_cookie = setCookie.substr(0, setCookie.find(';'));
    }

    test::RawReply get(const std::string& path) const {
        test::RawReply reply = test::sendAndReceive(
            m_service.port(), "GET " + path +
                                  " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_service.port()) +
                                  "\r\nCookie: " + m_cookie + "\r\nConnection: close\r\n\r\n");
        if (reply.status >= 400)
            throw std::runtime_error("the phones' page answered " + std::to_string(reply.status) + " to " +
                                     path);
        return reply;
    }

private:
    phone::PhoneService m_service{phone::PhoneService::Options{}};
    std::string m_cookie;
};

void BM_PhonePage(benchmark::State& state) {
    const PairedService service;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const char* path : {"/", "/app.js", "/app.css"})
            bytes += service.get(path).body.size();
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_PhoneSearchReply(benchmark::State& state) {
    const PairedService service;
    const std::string path = "/api/busca?texto=" + std::string(searchText);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = service.get(path).body.size();
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// What the reply above costs at least: the listing's search statement, run and fetched on a connection.
void BM_PhoneSearchBareStatement(benchmark::State& state) {
    bench::demoDatabase();
    catalog::Connection connection;
    const std::string statement =
        catalog::productSearch(connection.escape(searchText), catalog::PictureFilter::Any).text();
    std::size_t rows = 0;
    for (auto _ : state)
        rows = catalog::runStatement(connection, statement)->rows.rowCount();
    state.counters["rows"] = static_cast<double>(rows);
}

} // namespace

QUELMORA_BENCHMARK(BM_PhonePage)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PhoneSearchReply)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PhoneSearchBareStatement)->Unit(benchmark::kMillisecond);
