// A word typed into the search box while the catalogue's server cannot be reached: its link drops every
// packet, as when the back-office machine is switched off, so the window's connect waits for its time-out.
// Eight keys 80 ms apart are typed into a window just opened, and the window is closed while the connect
// still waits. Timed from the last key until the box shows the word; gui_stall_ms is the longest time the
// window's thread went without handling its events, from the first key to the end of the close.
#include "BenchDatabase.h"
#include "CountingDialogs.h"
#include "GuardedBenchmark.h"
#include "Heartbeat.h"
#include "PostedKeys.h"
#include "SlowLink.h"
#include "SmokePass.h"
#include "app/Application.h"
#include "ui/TfrmQuelmora.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

using namespace quelmora;

namespace {

const QString typedWord = QStringLiteral("SHAMPOO");
constexpr std::chrono::milliseconds keyInterval{80};

void BM_TypingWhileUnreachable(benchmark::State& state) {
    quelmora::testing::SlowLink link(bench::demoDatabase() / "mysqld.sock");
    link.switchOff();
    // The window reads the link's address from its sys.txt.
    QTemporaryDir programFolder;
    const std::filesystem::path folder = programFolder.path().toStdString();
    std::ofstream(folder / "sys.txt") << link.host() << "\r\n";
    catalog::ConnectionSettings settings;
    settings.port = link.port();
    std::vector<bench::Keystroke> keys;
    for (const QChar letter : typedWord)
        keys.push_back({static_cast<Qt::Key>(letter.unicode()), QString(letter)});
    bench::CountingDialogs dialogs;
    app::Application application(dialogs, QStringLiteral("Quelmora"));
    bench::Heartbeat heartbeat;
    double longestStall = 0;
    for (auto _ : state) {
        auto window = std::make_unique<ui::TfrmQuelmora>(application, settings,
                                                         config::ServerFilePlaces{folder, folder / "none"});
        window->show();
        // Untimed: the window's first painting, which has nothing to do with the network.
        QCoreApplication::processEvents();
        heartbeat.start();
        const auto lastKey = bench::postKeys(window->Edit1, keys, keyInterval);
        if (!bench::runEventsUntil([&] { return window->Edit1->text() == typedWord; })) {
            state.SkipWithError("the box did not show the typed word");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(bench::KeyClock::now() - lastKey).count());
        if (window->UniConnection1.isConnected() || !window->hasWorkUnderWay()) {
            state.SkipWithError("the connect did not wait for the link");
            return;
        }
        window.reset();
        longestStall = std::max(longestStall, heartbeat.stop());
    }
    if (dialogs.shown != 0)
        state.SkipWithError("a box was shown");
    state.counters["gui_stall_ms"] = longestStall;
}

} // namespace

QUELMORA_BENCHMARK(BM_TypingWhileUnreachable)
    ->UseManualTime()
    ->Iterations(bench::fixedIterations(3))
    ->Unit(benchmark::kMillisecond);
