// A key press in the search box until the grid shows the new rows, on the demo catalogue and on a catalogue
// of 200,000 products, next to the same statement through bare Connector/C.
#include "BarePaths.h"
#include "BenchDatabase.h"
#include "GuardedBenchmark.h"
#include "KeyTimes.h"
#include "PostedKeys.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "catalog/ProductStatements.h"
#include "seed/DemoCatalog.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <QKeyEvent>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

constexpr int largeProducts = 200000;

// Typing alternates between a text and the text without its last letter: a Backspace, then the letter again.
// On the demo catalogue the three cases show the same rows both times (as most keystrokes of a narrowing
// search do), other rows as many, and a different number of rows.
struct Typing {
    const char* text;
    Qt::Key lastKey;
};
const std::array<Typing, 3> typings{{{"SHAMPOO", Qt::Key_O}, {"GEL", Qt::Key_L}, {"SHAMPOO A", Qt::Key_A}}};

std::array<QString, 2> searchTexts(const benchmark::State& state) {
    const QString text = QString::fromLatin1(typings.at(static_cast<std::size_t>(state.range(1))).text);
    return {text, text.chopped(1)};
}

class NoDialogs final : public app::Dialogs {
public:
    void messageBox(const QString&, const QString&, app::MessageIcon) override { ++shown; }
    std::optional<QString> openPicture(const QString&) override { return std::nullopt; }
    int shown = 0;
};

std::size_t bytesShown(const ui::TfrmQuelmora& window) {
    std::size_t bytes = 0;
    const QAbstractItemModel* model = window.DBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            bytes += static_cast<std::size_t>(model->index(row, column).data().toString().toUtf8().size());
    return bytes;
}

void BM_SearchKeystroke(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const std::array<QString, 2> texts = searchTexts(state);
    const Typing& typing = typings.at(static_cast<std::size_t>(state.range(1)));
    catalog::ConnectionSettings settings;
    settings.database = bench::catalogue(products);
    NoDialogs dialogs;
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    ui::TfrmQuelmora window(application, settings);
    window.show();
    bench::waitUntilSettled(window);
    const auto settled = [&window] { return !window.hasWorkUnderWay(); };
    window.Edit1->setText(texts[0]);
    bench::runEventsUntil(settled);
    QCoreApplication::processEvents();
    std::array<std::size_t, 2> bytesPerSearch{};
    std::array<std::int64_t, 2> searches{};
    std::size_t next = 1;
    bench::KeyTimes times;
    for (auto _ : state) {
        QKeyEvent key = next == 1
                            ? QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier)
                            : QKeyEvent(QEvent::KeyPress, typing.lastKey, Qt::NoModifier, texts[0].right(1));
        // The search with its preview, then the grid painting the new rows.
        times.press(window.Edit1, key, settled);
        ++searches[next];
        next = 1 - next;
    }
    times.report<std::micro>(state, "search_us", "paint_us");
    for (std::size_t text = 0; text < 2; ++text) {
        window.Edit1->setText(texts[text]);
        bench::runEventsUntil(settled);
        bytesPerSearch[text] = bytesShown(window);
    }
    if (window.Edit1->text() != texts[1] || window.DBGrid1->model()->rowCount() == 0 || dialogs.shown != 0)
        state.SkipWithError("the search did not list the expected products");
    state.SetBytesProcessed(searches[0] * static_cast<std::int64_t>(bytesPerSearch[0]) +
                            searches[1] * static_cast<std::int64_t>(bytesPerSearch[1]));
    state.counters["rows"] = window.DBGrid1->model()->rowCount();
}

// The searches through the bare client; with `withPreview`, each followed by the listing preview's statement
// for the search's first product, as the tool must run it.
void rawSearches(benchmark::State& state, bool withPreview) {
    const std::string database = bench::catalogue(static_cast<int>(state.range(0)));
    const std::array<QString, 2> texts = searchTexts(state);
    seed::SeedConnection admin;
    MYSQL* db = admin.handle();
    if (!bench::useDatabase(state, db, database))
        return;
    // The shortened text first: the window's benchmark starts from the whole text with a Backspace.
    std::vector<std::vector<std::string>> rounds;
    for (const QString& text : {texts[1], texts[0]}) {
        const std::string search =
            catalog::productSearch(admin.escape(text.toStdString()), catalog::PictureFilter::Any).text();
        std::vector<std::string>& round = rounds.emplace_back(1, search);
        if (withPreview)
            round.push_back(catalog::productPictureRows(
                                admin.scalar("SELECT codprod FROM (" + search + ") AS listed LIMIT 1"))
                                .text());
    }
    bench::runRounds(state, db, rounds);
}

void BM_SearchStatement_RawClient(benchmark::State& state) {
    rawSearches(state, false);
}

// The server's share of a keystroke as the tool must ask for it: the search, then its first row's picture.
void BM_SearchAndPreviewStatements_RawClient(benchmark::State& state) {
    rawSearches(state, true);
}

} // namespace

// Each typing on the demo catalogue; on the large one the first, whose statement alone takes a quarter of a
// second.
void searches(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"products", "typing"})->Unit(benchmark::kMicrosecond);
    for (int typing = 0; typing < static_cast<int>(typings.size()); ++typing)
        benchmark->Args({bench::demoProducts, typing});
    benchmark->Args({largeProducts, 0});
}

QUELMORA_BENCHMARK(BM_SearchKeystroke)->Apply(searches);
QUELMORA_BENCHMARK(BM_SearchStatement_RawClient)->Apply(searches);
QUELMORA_BENCHMARK(BM_SearchAndPreviewStatements_RawClient)->Apply(searches);
