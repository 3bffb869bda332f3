#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace quelmora::bench {

// Key presses timed in two parts: handling the key (with every statement it runs, until the window shows
// what they brought), then painting what it changed.
class KeyTimes {
public:
    // `settled()` holds once the window has shown the answers of the work the key asked for: at once when
    // they came within the key's own handling, or when they come later through the event loop.
    template <typename Settled> void press(QWidget* target, QKeyEvent& key, Settled settled) {
        const auto start = Clock::now();
        QApplication::sendEvent(target, &key);
        while (!settled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto handled = Clock::now();
        QCoreApplication::processEvents();
        m_handling += handled - start;
        m_painting += Clock::now() - handled;
    }

    // The two parts per iteration as counters `handling` and `painting`, in `Unit` (std::milli, std::micro).
    template <typename Unit>
    void report(benchmark::State& state, const std::string& handling, const std::string& painting) const {
        const auto perIteration = [&](Clock::duration spent) {
            return std::chrono::duration<double, Unit>(spent).count() /
                   static_cast<double>(state.iterations());
        };
        state.counters[handling] = perIteration(m_handling);
        state.counters[painting] = perIteration(m_painting);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration m_handling{};
    Clock::duration m_painting{};
};

} // namespace quelmora::bench
