#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace quelmora::bench {

// How long the GUI thread went without running its event loop: a 1 ms timer on that thread, and the longest
// gap between two of its ticks (the start and the end of the watch count as ticks).
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        m_longestGap = {};
        m_lastTick = Clock::now();
        m_timer.start();
    }

    // Stops the watch and returns its longest gap in milliseconds.
    double stop() {
        tick();
        m_timer.stop();
        return std::chrono::duration<double, std::milli>(m_longestGap).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    void tick() {
        const auto now = Clock::now();
        m_longestGap = std::max(m_longestGap, now - m_lastTick);
        m_lastTick = now;
    }

    QTimer m_timer;
    Clock::time_point m_lastTick;
    Clock::duration m_longestGap{};
};

} // namespace quelmora::bench
