// Moving the list's current row with the preview beside it, through products with stored photos, next to the
// same statements, Base64 decoding and scaled JPEG decoding done bare; the resident memory over a long walk
// through the list; and the Down key held through 12-megapixel photos. The window's times of single moves are
// split into the move with its preview and the painting after it.
#include "BarePaths.h"
#include "BenchDatabase.h"
#include "CountingDialogs.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "KeyTimes.h"
#include "PostedKeys.h"
#include "SmokePass.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "catalog/ProductStatements.h"
#include "images/Base64.h"
#include "images/JpegDecoder.h"
#include "seed/Ean13.h"
#include "seed/SamplePictures.h"
#include "seed/Schema.h"
#include "seed/SeedConnection.h"
#include "ui/DataGrid.h"
#include "ui/ImageControl.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

const std::string photoDatabase = "beleza_photos";

// Products of one description prefix, each with one stored JPEG photo of the same size; the photos differ
// from product to product, or repeat every `distinctPhotos` products.
struct PhotoSet {
    const char* description;
    int firstCode;
    int count;
    int width;
    int height;
    int distinctPhotos;
};

const PhotoSet photos{"FOTO MEDIA", 1, 100, 1600, 1200, 100};        // about 450 KB each
const PhotoSet largePhotos{"FOTO GRANDE", 1001, 10, 4000, 3000, 10}; // 12 megapixels, about 2.7 MB each
const PhotoSet heldPhotos{"FOTO 12MP", 2001, 31, 4000, 3000, 3};     // for holding Down through 30 rows

std::string codeRange(const PhotoSet& set) {
    return "codprod BETWEEN " + std::to_string(set.firstCode) + " AND " +
           std::to_string(set.firstCode + set.count - 1);
}

// The photos of the set stored; each product's photo goes in after the product, so all of them means the set
// is whole.
int storedPhotos(seed::SeedConnection& admin, const PhotoSet& set) {
    return std::stoi(
        admin.scalar("SELECT COUNT(*) FROM `" + photoDatabase + "`.fotoproduto WHERE " + codeRange(set)));
}

void addPhotoSet(seed::SeedConnection& admin, const PhotoSet& set) {
    admin.execute("DELETE FROM `" + photoDatabase + "`.fotoproduto WHERE " + codeRange(set));
    admin.execute("DELETE FROM `" + photoDatabase + "`.cadprod WHERE " + codeRange(set));
    std::vector<std::string> photoTexts;
    for (int i = 0; i < set.count; ++i) {
        const int code = set.firstCode + i;
        char description[48];
        std::snprintf(description, sizeof description, "%s %03d", set.description, i + 1);
        admin.execute("INSERT INTO `" + photoDatabase +
                      "`.cadprod (codprod, descricao, Referencia, ean13) VALUES (" + std::to_string(code) +
                      ", '" + description + "', 'FOT-" + std::to_string(code) + "', '" +
                      seed::makeEan13(7000, code) + "')");
        if (i < set.distinctPhotos) {
            const auto jpeg = seed::encodeJpeg(
                seed::drawPhoto(static_cast<std::uint32_t>(code), set.width, set.height), 90);
            photoTexts.push_back(admin.escape(images::EncodeBase64(jpeg)));
        }
        admin.execute("INSERT INTO `" + photoDatabase + "`.fotoproduto (codprod, foto) VALUES (" +
                      std::to_string(code) + ", '" +
                      photoTexts[static_cast<std::size_t>(i % set.distinctPhotos)] + "')");
    }
}

// The photo catalogue on the benchmark server, beside the demo catalogue; each set built the first time it is
// asked for and kept.
void ensurePhotoCatalogue() {
    bench::demoDatabase();
    seed::SeedConnection admin;
    if (admin.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='" + photoDatabase +
                     "' AND table_name='fotoproduto'") != "1")
        seed::createCatalogSchema(admin, photoDatabase);
    for (const PhotoSet* set : {&photos, &largePhotos, &heldPhotos})
        if (storedPhotos(admin, *set) != set->count) {
            std::fprintf(stderr, "benchmark: adding the photos \"%s\" to the photo catalogue...\n",
                         set->description);
            addPhotoSet(admin, *set);
        }
}

// The image text length of each product of the set, in the order of the list (which is the order of codes).
std::vector<std::int64_t> textLengths(const PhotoSet& set) {
    seed::SeedConnection admin;
    std::vector<std::int64_t> lengths;
    for (int code = set.firstCode; code < set.firstCode + set.count; ++code)
        lengths.push_back(std::stoll(admin.scalar("SELECT LENGTH(foto) FROM `" + photoDatabase +
                                                  "`.fotoproduto WHERE codprod=" + std::to_string(code))));
    return lengths;
}

// The window on the photo catalogue, shown, listing the products of one set.
class PreviewWindow {
public:
    explicit PreviewWindow(const PhotoSet& set)
        : m_application(m_dialogs, QStringLiteral("Quelmora"))
        , m_window(m_application, settings()) {
        m_window.show();
        m_window.Edit1->setText(QString::fromLatin1(set.description));
        // The search may run while the window goes on: the list is the set's once its statement is the set's.
        bench::runEventsUntil([this, &set] {
            return m_window.qryLista.isOpen() &&
                   m_window.qryLista.statement().find(set.description) != std::string::npos;
        });
        bench::waitUntilSettled(m_window);
        m_window.DBGrid1->setFocus();
    }

    // One key press in the grid, Down or Home from the last row, which runs the preview; then the window
    // paints the grid and the new picture. Returns the row moved onto.
    int moveOn() {
        const bool atLast = m_window.qryLista.currentRow() == m_window.qryLista.recordCount() - 1;
        QKeyEvent key(QEvent::KeyPress, atLast ? Qt::Key_Home : Qt::Key_Down, Qt::NoModifier);
        m_times.press(m_window.DBGrid1, key, [this] { return !m_window.hasWorkUnderWay(); });
        return m_window.qryLista.currentRow();
    }

    // Milliseconds per move spent in the move with its preview, and in painting afterwards.
    void reportSplit(benchmark::State& state) const {
        m_times.report<std::milli>(state, "preview_ms", "paint_ms");
    }

    // Presses `keys` on the grid as a person does, `interval` apart; returns the moment of the last press.
    bench::KeyClock::time_point press(const std::vector<bench::Keystroke>& keys,
                                      std::chrono::milliseconds interval) {
        return bench::postKeys(m_window.DBGrid1, keys, interval);
    }

    // Runs the window's events until `row` is the current row with a picture in the preview, then lets it
    // paint. False when that does not come.
    bool showsPictureOn(int row) {
        if (!bench::runEventsUntil([&] {
                return m_window.qryLista.currentRow() == row && !m_window.Image1->picture().isEmpty();
            }))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    void waitUntilSettled() const { bench::waitUntilSettled(m_window); }
    int rows() const { return m_window.qryLista.recordCount(); }
    bool showsAPictureWithoutMessages() const {
        return m_dialogs.shown == 0 && !m_window.Image1->picture().isEmpty();
    }

private:
    static catalog::ConnectionSettings settings() {
        catalog::ConnectionSettings settings;
        settings.database = photoDatabase;
        return settings;
    }

    bench::CountingDialogs m_dialogs;
    app::Application m_application;
    ui::TfrmQuelmora m_window;
    bench::KeyTimes m_times;
};

void movePreview(benchmark::State& state, const PhotoSet& set) {
    ensurePhotoCatalogue();
    const auto lengths = textLengths(set);
    PreviewWindow window(set);
    if (window.rows() != set.count) {
        state.SkipWithError("the search did not list the photo products");
        return;
    }
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes += lengths.at(static_cast<std::size_t>(window.moveOn()));
    if (!window.showsAPictureWithoutMessages())
        state.SkipWithError("the preview did not show the photos");
    window.reportSplit(state);
    state.SetBytesProcessed(bytes);
}

// The same work without the tool: the preview's statement through Connector/C, the foto column decoded from
// Base64, and libjpeg-turbo decoding it at the same DCT scale into one reused buffer.
class BarePreview {
public:
    BarePreview() {
        if (mysql_select_db(m_admin.handle(), photoDatabase.c_str()) != 0)
            throw std::runtime_error(mysql_error(m_admin.handle()));
    }

    // Returns the length of the image text read.
    std::int64_t show(int code) {
        MYSQL* db = m_admin.handle();
        const std::string statement = catalog::productPictureRows(std::to_string(code)).text();
        if (mysql_real_query(db, statement.data(), statement.size()) != 0)
            throw std::runtime_error(mysql_error(db));
        std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(db),
                                                                        mysql_free_result);
        MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        if (!row)
            throw std::runtime_error("no picture row");
        const unsigned foto = fotoColumn(result.get());
        const unsigned long length = mysql_fetch_lengths(result.get())[foto];
        const auto bytes = images::DecodeBase64({row[foto], length});
        bench::decodeScaledJpeg(bytes, previewSize, m_pixels);
        return static_cast<std::int64_t>(length);
    }

private:
    static unsigned fotoColumn(MYSQL_RES* result) {
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        for (unsigned i = 0; i < mysql_num_fields(result); ++i)
            if (std::string_view(fields[i].name) == "foto")
                return i;
        throw std::runtime_error("no foto column");
    }

    // Image1's size on the listing page as the window's definition places it.
    static constexpr QSize previewSize{391, 453};
    seed::SeedConnection m_admin;
    std::vector<std::uint8_t> m_pixels;
};

void moveBare(benchmark::State& state, const PhotoSet& set) {
    ensurePhotoCatalogue();
    BarePreview bare;
    std::int64_t bytes = 0;
    int next = 0;
    for (auto _ : state) {
        bytes += bare.show(set.firstCode + next);
        next = (next + 1) % set.count;
    }
    state.SetBytesProcessed(bytes);
}

void BM_PreviewMove(benchmark::State& state) {
    movePreview(state, photos);
}
void BM_PreviewMove12MP(benchmark::State& state) {
    movePreview(state, largePhotos);
}
void BM_PreviewMove_Bare(benchmark::State& state) {
    moveBare(state, photos);
}
void BM_PreviewMove12MP_Bare(benchmark::State& state) {
    moveBare(state, largePhotos);
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A walk of 1,000 moves through the 100 photo products: the resident memory after the first hundred moves and
// at the end. Not timed for a goal; the counters are the figures.
void BM_PreviewMoveMemory(benchmark::State& state) {
    ensurePhotoCatalogue();
    const auto lengths = textLengths(photos);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        PreviewWindow window(photos);
        double afterHundred = 0;
        for (int move = 1; move <= 1000; ++move) {
            bytes += lengths.at(static_cast<std::size_t>(window.moveOn()));
            if (move == 100)
                afterHundred = residentMegabytes();
        }
        const double atEnd = residentMegabytes();
        state.counters["rss_after_100_MB"] = afterHundred;
        state.counters["rss_after_1000_MB"] = atEnd;
        state.counters["rss_growth_MB"] = atEnd - afterHundred;
    }
    state.SetBytesProcessed(bytes);
}

// Down held from the first row through 30 products with 12-megapixel photos, as a keyboard repeats it (30
// presses a second), each press taken by the window when its event loop gets to it. Timed from the last press
// until the preview shows the last row's photo, with the longest time the window's thread went without
// handling its events over the whole hold.
void BM_HoldArrow12MP(benchmark::State& state) {
    ensurePhotoCatalogue();
    PreviewWindow window(heldPhotos);
    if (window.rows() != heldPhotos.count) {
        state.SkipWithError("the search did not list the photo products");
        return;
    }
    const int presses = heldPhotos.count - 1;
    const std::vector<bench::Keystroke> downs(static_cast<std::size_t>(presses), {Qt::Key_Down, {}});
    bench::Heartbeat heartbeat;
    double longestStall = 0;
    for (auto _ : state) {
        // Untimed: back on the first row, with its photo shown and nothing else under way.
        window.press({{Qt::Key_Home, {}}}, {});
        if (!window.showsPictureOn(0)) {
            state.SkipWithError("the preview did not come back to the first row");
            return;
        }
        window.waitUntilSettled();
        heartbeat.start();
        const auto lastPress = window.press(downs, std::chrono::milliseconds(33));
        if (!window.showsPictureOn(presses)) {
            state.SkipWithError("the preview did not show the last row's photo");
            return;
        }
        const auto shown = bench::KeyClock::now();
        longestStall = std::max(longestStall, heartbeat.stop());
        state.SetIterationTime(std::chrono::duration<double>(shown - lastPress).count());
    }
    if (!window.showsAPictureWithoutMessages())
        state.SkipWithError("the preview did not show the photos");
    state.counters["gui_stall_ms"] = longestStall;
}

} // namespace

QUELMORA_BENCHMARK(BM_PreviewMove)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PreviewMove_Bare)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PreviewMove12MP)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PreviewMove12MP_Bare)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_PreviewMoveMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_HoldArrow12MP)
    ->UseManualTime()
    ->Iterations(bench::fixedIterations(3))
    ->Unit(benchmark::kMillisecond);
