// A phone's photo stored over loopback, from the request's first byte to the stored row and the reply, to set
// beside BM_AttachLargePhoto (the window's attach of the same 12 MP photo, barcode search on); and the
// resident memory of the service across 20 uploads of a 10 MB photo in a row.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "LargePhotos.h"
#include "RawHttp.h"
#include "ResidentMemory.h"
#include "SmokePass.h"
#include "barcode/BarcodeSearch.h"
#include "images/Base64.h"
#include "phone/PhoneService.h"
#include "seed/SeedConnection.h"

#include <benchmark/benchmark.h>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

using namespace quelmora;

// A database of its own on the benchmark server, so that the stored photos disturb no other benchmark.
constexpr const char* database = "quelmora_phone_upload";
constexpr int product = bench::photoProduct;

void prepareDatabase(seed::SeedConnection& admin) {
    bench::preparePhotoDatabase(admin, database);
}

void removePictures(seed::SeedConnection& admin) {
    bench::removePhotos(admin, database);
}

catalog::ConnectionSettings uploadCatalogue() {
    catalog::ConnectionSettings settings;
    settings.database = database;
    return settings;
}

// The service on loopback, searching photos for barcodes with a kept reader as the program does, and one
// paired phone.
class PhoneUploads {
public:
    PhoneUploads()
        : m_service({.catalogue = uploadCatalogue(),
                     .barcodeSearch = barcode::BarcodeSearch(
                         QUELMORA_BARCODE_READER, barcode::BarcodeSearch::defaultTimeLimit,
                         barcode::defaultReaderMemory, barcode::ReaderLife::ManyPictures)}) {
        m_service.start("127.0.0.1", 0);
        m_host = "127.0.0.1:" + std::to_string(m_service.port());
        const std::string address = m_service.newPairingAddress("127.0.0.1");
        const test::RawReply paired =
            send("GET " + address.substr(address.find("/parear/")) + " HTTP/1.1\r\n");
        const std::string& setCookie = paired.headers.at("set-cookie");
        m_cookie = setCookie.substr(0, setCookie.find(';'));
        const test::RawReply page = send("GET / HTTP/1.1\r\nCookie: " + m_cookie + "\r\n");
        std::smatch token;
        if (!std::regex_search(page.body, token, std::regex(R"x(content="([0-9a-f]{64})")x")))
            throw std::runtime_error("the phones' page carries no form token");
        m_formToken = token[1].str();
    }

    // Sends the photo as the page does and checks that it was stored.
    void upload(const std::vector<std::uint8_t>& photo) const {
        const test::RawReply stored =
            send("POST /api/foto/" + std::to_string(product) + " HTTP/1.1\r\nCookie: " + m_cookie +
                     "\r\nX-Quelmora-Token: " + m_formToken +
                     "\r\nContent-Length: " + std::to_string(photo.size()) + "\r\n",
                 std::string_view(reinterpret_cast<const char*>(photo.data()), photo.size()));
        if (stored.status != 200)
            throw std::runtime_error("the photo was not stored: " + std::to_string(stored.status) + " " +
                                     stored.body);
    }

private:
    test::RawReply send(const std::string& head, std::string_view body = {}) const {
        test::RawConnection connection(m_service.port(), std::chrono::seconds(30));
        connection.send(head + "Host: " + m_host + "\r\nConnection: close\r\n\r\n" + std::string(body));
        return connection.receive();
    }

    phone::PhoneService m_service;
    std::string m_host;
    std::string m_cookie;
    std::string m_formToken;
};

void BM_PhoneUpload(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const std::vector<std::uint8_t>& photo = bench::largePhoto(12);
    const PhoneUploads phone;
    // The first upload of a run also pays for things done once (the reader, the serving thread's connection).
    removePictures(admin);
    phone.upload(photo);
    for (auto _ : state) {
        state.PauseTiming();
        removePictures(admin);
        state.ResumeTiming();
        phone.upload(photo);
    }
    const std::string stored = admin.scalar(std::string("SELECT foto FROM ") + database +
                                            ".fotoproduto WHERE codprod=" + std::to_string(product));
    if (stored != images::EncodeBase64(photo))
        state.SkipWithError("the stored text is not the photo's");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(photo.size()));
    state.counters["file_MB"] = static_cast<double>(photo.size()) / 1e6;
}

// 20 uploads of the 10 MB photo in a row: how far the resident memory grew, against the largest file.
void BM_PhoneUploadMemory(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const std::vector<std::uint8_t>& photo = bench::largePhoto(27);
    const PhoneUploads phone;
    double growth = 0;
    for (auto _ : state) {
        const std::uint64_t start = bench::residentMemory("VmRSS");
        for (int upload = 0; upload < 20; ++upload) {
            removePictures(admin);
            phone.upload(photo);
        }
        growth = static_cast<double>(bench::residentMemory("VmRSS")) - static_cast<double>(start);
    }
    const double largest = static_cast<double>(photo.size());
    state.counters["rss_growth_MB"] = growth / 1e6;
    state.counters["largest_file_MB"] = largest / 1e6;
    state.counters["growth_in_files"] = growth / largest;
}

} // namespace

QUELMORA_BENCHMARK(BM_PhoneUpload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::leastTime(4));
QUELMORA_BENCHMARK(BM_PhoneUploadMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::fixedIterations(1));
