// Attaching a 10 MB JPEG (and a phone's 12 MP one) through "Buscar Imagem", from the file to the refreshed
// list's preview, next to the bare client storing the same image text and one scaled decode of the photo; and
// the 10 MB one over a slow link, with how long the window went without taking its events.
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "LargePhotos.h"
#include "SlowLink.h"
#include "SmokePass.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "barcode/BarcodeSearch.h"
#include "images/Base64.h"
#include "images/JpegDecoder.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

// A database of its own on the benchmark server, so that the stored photos disturb no other benchmark.
constexpr const char* database = "quelmora_attach";
constexpr int product = bench::photoProduct;

QSize photoSize(std::int64_t megapixels) {
    return bench::largePhotoSize(megapixels);
}

const std::vector<std::uint8_t>& photo(std::int64_t megapixels) {
    return bench::largePhoto(megapixels);
}

QString photoFile(std::int64_t megapixels) {
    const QString file =
        QDir::temp().filePath(QStringLiteral("quelmora-attach-bench-%1mp.jpg").arg(megapixels));
    QFile out(file);
    const auto& bytes = photo(megapixels);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + file.toStdString());
    return file;
}

void prepareDatabase(seed::SeedConnection& admin) {
    bench::preparePhotoDatabase(admin, database);
}

void removePictures(seed::SeedConnection& admin) {
    bench::removePhotos(admin, database);
}

// The barcode search of the window as the program makes it: its reader is started once and kept for the next
// picture. `reader` is the reader program.
barcode::BarcodeSearch windowBarcodeSearch(const QString& reader) {
    return barcode::BarcodeSearch(reader, barcode::BarcodeSearch::defaultTimeLimit,
                                  barcode::defaultReaderMemory, barcode::ReaderLife::ManyPictures);
}

class ChosenFile final : public app::Dialogs {
public:
    explicit ChosenFile(QString file)
        : m_file(std::move(file)) {}
    void messageBox(const QString& text, const QString&, app::MessageIcon) override { shown << text; }
    std::optional<QString> openPicture(const QString&) override { return m_file; }
    QStringList shown;

private:
    QString m_file;
};

// Argument 1: the photo's barcodes are searched by the reader program, kept from one attach to the next as in
// the program (the first, untimed attach starts it); 0: the reader cannot be started, so the search ends at
// once, as the attach was before it searched.
void BM_AttachLargePhoto(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const std::int64_t megapixels = state.range(1);
    ChosenFile dialogs(photoFile(megapixels));
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    catalog::ConnectionSettings settings;
    settings.database = database;
    const QString reader =
        state.range(0) ? QStringLiteral(QUELMORA_BARCODE_READER) : QStringLiteral("/nonexistent");
    ui::TfrmQuelmora window(application, settings, ui::TfrmQuelmora::programServerFilePlaces(),
                            windowBarcodeSearch(reader));
    window.show();
    // The details page opens on the list's current product, so the list must have come first.
    bench::waitUntilSettled(window);
    if (window.qryLista.recordCount() != 1)
        throw std::runtime_error("the search did not list the product");
    const auto attach = [&] {
        window.btnBuscarImagem->click();
        // The refreshed list's preview comes through the event loop; the details picture and the preview are
        // drawn here.
        bench::waitUntilSettled(window);
        window.repaint();
    };
    // The first attach of a run also pays for things done once (fonts, buffers the allocator keeps).
    removePictures(admin);
    window.DBGrid1DblClick();
    attach();
    for (auto _ : state) {
        state.PauseTiming();
        removePictures(admin);
        window.DBGrid1DblClick();
        state.ResumeTiming();
        attach();
    }
    const std::string stored =
        admin.scalar(std::string("SELECT foto FROM ") + database + ".fotoproduto WHERE codprod=1");
    if (!dialogs.shown.isEmpty() || stored != images::EncodeBase64(photo(megapixels)) ||
        window.img2->picture().isEmpty()) {
        const std::string why =
            dialogs.shown.isEmpty() ? "the photo was not stored" : dialogs.shown.constFirst().toStdString();
        state.SkipWithError(why.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(photo(megapixels).size()));
    state.counters["file_MB"] = static_cast<double>(photo(megapixels).size()) / 1e6;
}

// The 27 MP photo attached over a link of 40 ms round trip and 20 Mbit/s, from the click to the refreshed
// list; gui_stall_ms is the longest the window's thread went without taking its events meanwhile.
void BM_AttachSlowLink(benchmark::State& state) {
    const std::filesystem::path& server = bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const quelmora::testing::SlowLink link((server / "mysqld.sock").string());
    const QTemporaryDir program;
    const std::filesystem::path programFolder = QFile::encodeName(program.path()).toStdString();
    std::ofstream(programFolder / "sys.txt", std::ios::binary) << link.host() << "\r\n";
    ChosenFile dialogs(photoFile(27));
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    catalog::ConnectionSettings settings;
    settings.database = database;
    settings.port = link.port();
    ui::TfrmQuelmora window(application, settings,
                            config::ServerFilePlaces{programFolder, programFolder / "fixo" / "sys.txt"},
                            windowBarcodeSearch(QStringLiteral(QUELMORA_BARCODE_READER)));
    window.show();
    bench::waitUntilSettled(window);
    if (window.qryLista.recordCount() != 1)
        throw std::runtime_error("the search did not list the product");
    bench::Heartbeat heartbeat;
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removePictures(admin);
        window.DBGrid1DblClick();
        state.ResumeTiming();
        heartbeat.start();
        window.btnBuscarImagem->click();
        bench::waitUntilSettled(window);
        longestStall = std::max(longestStall, heartbeat.stop());
    }
    const std::string stored =
        admin.scalar(std::string("SELECT foto FROM ") + database + ".fotoproduto WHERE codprod=1");
    if (!dialogs.shown.isEmpty() || stored != images::EncodeBase64(photo(27))) {
        const std::string why =
            dialogs.shown.isEmpty() ? "the photo was not stored" : dialogs.shown.constFirst().toStdString();
        state.SkipWithError(why.c_str());
    }
    state.counters["gui_stall_ms"] = longestStall;
    state.counters["file_MB"] = static_cast<double>(photo(27).size()) / 1e6;
}

struct CloseStatement {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};

// The bare client's insert of `text` as the picture of the product, and one scaled decode of the photo.
// Returns the client's error, empty on success.
std::string insertAndDecode(MYSQL* db, const std::string& text, const std::vector<std::uint8_t>& file,
                            int scale) {
    const std::string insert = std::string("INSERT INTO ") + database +
                               ".fotoproduto (codprod, foto) VALUES (" + std::to_string(product) + ", ?)";
    std::unique_ptr<MYSQL_STMT, CloseStatement> statement(mysql_stmt_init(db));
    MYSQL_BIND parameter{};
    parameter.buffer_type = MYSQL_TYPE_STRING;
    if (mysql_stmt_prepare(statement.get(), insert.data(), insert.size()) != 0 ||
        mysql_stmt_bind_param(statement.get(), &parameter) != 0)
        return mysql_stmt_error(statement.get());
    constexpr std::size_t piece = 1024 * 1024;
    bool sent = true;
    for (std::size_t offset = 0; sent && offset < text.size(); offset += piece)
        sent = !mysql_stmt_send_long_data(statement.get(), 0, text.data() + offset,
                                          std::min(piece, text.size() - offset));
    if (!sent || mysql_stmt_execute(statement.get()) != 0)
        return mysql_stmt_error(statement.get());
    benchmark::DoNotOptimize(images::decodeJpeg(file, scale).constBits());
    return {};
}

void BM_AttachLargePhoto_Bare(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const std::int64_t megapixels = state.range(0);
    const std::vector<std::uint8_t>& file = photo(megapixels);
    const std::string text = images::EncodeBase64(file);
    const int scale = images::coveringScale(photoSize(megapixels), QSize(391, 417));
    // A first round outside the timing, as for the tool.
    removePictures(admin);
    std::string error = insertAndDecode(admin.handle(), text, file, scale);
    for (auto _ : state) {
        state.PauseTiming();
        removePictures(admin);
        state.ResumeTiming();
        if (!error.empty() || !(error = insertAndDecode(admin.handle(), text, file, scale)).empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

} // namespace

// The server's time to store 13 MB varies from one insert to the next, so each figure is the mean of several.
QUELMORA_BENCHMARK(BM_AttachLargePhoto)
    ->ArgNames({"barcode_search", "megapixels"})
    ->ArgsProduct({{0, 1}, {27, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::leastTime(4));
QUELMORA_BENCHMARK(BM_AttachSlowLink)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::fixedIterations(3));
QUELMORA_BENCHMARK(BM_AttachLargePhoto_Bare)
    ->ArgName("megapixels")
    ->Arg(27)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::leastTime(4));
