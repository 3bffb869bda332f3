// Attaching a 10 MB JPEG through "Buscar Imagem", from the file to the refreshed list's preview, next to the
// bare client storing the same image text and one scaled decode of the photo.
#include "BenchDatabase.h"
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
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

// A database of its own on the benchmark server, so that the stored photos disturb no other benchmark.
constexpr const char* database = "quelmora_attach";
constexpr int product = 1;

// A 6100x4550 photo with fine grain: a little over 10 MB as a JPEG of quality 95.
const std::vector<std::uint8_t>& photo() {
    static const std::vector<std::uint8_t> bytes = seed::encodeJpeg(seed::drawPhoto(7, 6100, 4550), 95);
    return bytes;
}

const QString& photoFile() {
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("quelmora-attach-bench.jpg"));
        QFile out(file);
        const auto& bytes = photo();
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            throw std::runtime_error("cannot write " + file.toStdString());
        return file;
    }();
    return path;
}

// One listed product without a picture.
void prepareDatabase(seed::SeedConnection& admin) {
    seed::createCatalogSchema(admin, database);
    admin.execute(std::string("INSERT INTO ") + database +
                  ".cadprod (codprod, descricao, Referencia, ean13) VALUES (" + std::to_string(product) +
                  ", 'FOTO GRANDE', 'FOTO-10MB', '7890000000017')");
}

void removePictures(seed::SeedConnection& admin) {
    admin.execute(std::string("DELETE FROM ") + database + ".fotoproduto");
}

class ChosenFile final : public app::Dialogs {
public:
    void messageBox(const QString& text, const QString&, app::MessageIcon) override { shown << text; }
    std::optional<QString> openPicture(const QString&) override { return photoFile(); }
    QStringList shown;
};

// Argument 1: the photo's barcodes are searched by the reader program, as in the program; 0: the reader
// cannot be started, so the search ends at once, as the attach was before it searched.
void BM_AttachLargePhoto(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    photoFile();
    ChosenFile dialogs;
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    catalog::ConnectionSettings settings;
    settings.database = database;
    const QString reader =
        state.range(0) ? QStringLiteral(QUELMORA_BARCODE_READER) : QStringLiteral("/nonexistent");
    ui::TfrmQuelmora window(application, settings, ui::TfrmQuelmora::programServerFilePlaces(),
                            barcode::BarcodeSearch(reader, barcode::BarcodeSearch::defaultTimeLimit));
    window.show();
    QCoreApplication::processEvents();
    const auto attach = [&] {
        window.btnBuscarImagem->click();
        // The details picture and the preview are drawn here.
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
    if (!dialogs.shown.isEmpty() || stored != images::EncodeBase64(photo()) ||
        window.img2->picture().isEmpty()) {
        const std::string why =
            dialogs.shown.isEmpty() ? "the photo was not stored" : dialogs.shown.constFirst().toStdString();
        state.SkipWithError(why.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(photo().size()));
    state.counters["file_MB"] = static_cast<double>(photo().size()) / 1e6;
}

struct CloseStatement {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};

// The bare client's insert of `text` as the picture of the product, and one scaled decode of the photo.
// Returns the client's error, empty on success.
std::string insertAndDecode(MYSQL* db, const std::string& text, int scale) {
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
    benchmark::DoNotOptimize(images::decodeJpeg(photo(), scale).constBits());
    return {};
}

void BM_AttachLargePhoto_Bare(benchmark::State& state) {
    bench::demoDatabase();
    seed::SeedConnection admin;
    prepareDatabase(admin);
    const std::string text = images::EncodeBase64(photo());
    const int scale = images::coveringScale(QSize(6100, 4550), QSize(391, 417));
    // A first round outside the timing, as for the tool.
    removePictures(admin);
    std::string error = insertAndDecode(admin.handle(), text, scale);
    for (auto _ : state) {
        state.PauseTiming();
        removePictures(admin);
        state.ResumeTiming();
        if (!error.empty() || !(error = insertAndDecode(admin.handle(), text, scale)).empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(photo().size()));
}

} // namespace

// The server's time to store 13 MB varies from one insert to the next, so each figure is the mean of several.
BENCHMARK(BM_AttachLargePhoto)
    ->ArgName("barcode_search")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4);
BENCHMARK(BM_AttachLargePhoto_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
