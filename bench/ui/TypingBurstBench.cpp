// A word typed quickly into the search box, on a catalogue of a million products: eight keys 80 ms apart, as
// a person types them, each taken by the window when its event loop gets to it. Timed from the last key until
// the list shows the word's products, with the longest time the window's thread went without handling its
// events; next to the word's search alone through bare Connector/C.
#include "BarePaths.h"
#include "BenchDatabase.h"
#include "CountingDialogs.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "PostedKeys.h"
#include "SmokePass.h"
#include "WindowSettled.h"
#include "app/Application.h"
#include "catalog/ProductStatements.h"
#include "seed/SeedConnection.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

constexpr int burstProducts = 1000000;
// From its third letter on, each search for it reads through more than half of the catalogue (in the list's
// order) before it has its first row, as a search for a word found far down the list does.
const QString typedWord = QStringLiteral("SABONETE");
constexpr std::chrono::milliseconds keyInterval{80};

// Whether the list is open with the search for `text`.
bool listsSearchFor(const ui::TfrmQuelmora& window, const QString& text) {
    return window.qryLista.isOpen() &&
           window.qryLista.statement().find("'%" + text.toStdString() + "%'") != std::string::npos;
}

// Runs the window's events until the list shows the search for `text`, then lets it paint.
bool showsSearchFor(const ui::TfrmQuelmora& window, const QString& text) {
    if (!bench::runEventsUntil([&] { return listsSearchFor(window, text); }))
        return false;
    QCoreApplication::processEvents();
    return true;
}

void BM_TypingBurst(benchmark::State& state) {
    catalog::ConnectionSettings settings;
    settings.database = bench::catalogue(static_cast<int>(state.range(0)));
    bench::CountingDialogs dialogs;
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    ui::TfrmQuelmora window(application, settings);
    window.show();
    bench::waitUntilSettled(window);
    std::vector<bench::Keystroke> keys;
    for (const QChar letter : typedWord)
        keys.push_back({static_cast<Qt::Key>(letter.unicode()), QString(letter)});
    bench::Heartbeat heartbeat;
    double longestStall = 0;
    for (auto _ : state) {
        // Untimed: the box emptied, and whatever the window still had to do for it done.
        window.Edit1->clear();
        if (!showsSearchFor(window, {})) {
            state.SkipWithError("the list did not come back to the empty search");
            return;
        }
        bench::waitUntilSettled(window);
        heartbeat.start();
        const auto lastKey = bench::postKeys(window.Edit1, keys, keyInterval);
        if (!showsSearchFor(window, typedWord)) {
            state.SkipWithError("the list did not show the typed word's search");
            return;
        }
        const auto shown = bench::KeyClock::now();
        longestStall = std::max(longestStall, heartbeat.stop());
        state.SetIterationTime(std::chrono::duration<double>(shown - lastKey).count());
    }
    if (window.Edit1->text() != typedWord || window.qryLista.recordCount() == 0 || dialogs.shown != 0)
        state.SkipWithError("the search did not list the typed word's products");
    state.counters["gui_stall_ms"] = longestStall;
    state.counters["rows"] = window.qryLista.recordCount();
}

// The typed word's search alone, through the bare client.
void BM_TypingBurst_BareSearch(benchmark::State& state) {
    const std::string database = bench::catalogue(static_cast<int>(state.range(0)));
    seed::SeedConnection admin;
    if (!bench::useDatabase(state, admin.handle(), database))
        return;
    bench::runRounds(
        state, admin.handle(),
        {{catalog::productSearch(admin.escape(typedWord.toStdString()), catalog::PictureFilter::Any)
              .text()}});
}

} // namespace

QUELMORA_BENCHMARK(BM_TypingBurst)
    ->ArgName("products")
    ->Arg(burstProducts)
    ->UseManualTime()
    ->Iterations(bench::fixedIterations(3))
    ->Unit(benchmark::kMillisecond);
QUELMORA_BENCHMARK(BM_TypingBurst_BareSearch)
    ->ArgName("products")
    ->Arg(burstProducts)
    ->Unit(benchmark::kMillisecond);
