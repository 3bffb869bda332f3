#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

namespace quelmora::bench {

// Keys as a person presses them while the window does its work: each press (with its release) is posted to
// the widget at its own time through the event loop, which delivers it when the window is free to take it.
struct Keystroke {
    Qt::Key key;
    QString text;
};

using KeyClock = std::chrono::steady_clock;

// Arms the presses of `keys` on `target`, the first now and each next one `interval` later; the event loop
// must run for them to be pressed. Returns the moment of the last press: the person has pressed it then, even
// when the window takes it later.
inline KeyClock::time_point postKeys(QWidget* target, const std::vector<Keystroke>& keys,
                                     std::chrono::milliseconds interval) {
    const auto start = KeyClock::now();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto after = interval * static_cast<int>(k);
        QTimer::singleShot(after, Qt::PreciseTimer, target, [target, key = keys[k]] {
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(QEvent::KeyPress, key.key, Qt::NoModifier, key.text));
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text));
        });
    }
    return start + interval * static_cast<int>(keys.empty() ? 0 : keys.size() - 1);
}

// Runs the event loop until `shown()` holds or `limit` has passed; returns whether it holds.
template <typename Condition>
bool runEventsUntil(Condition shown, std::chrono::seconds limit = std::chrono::seconds(300)) {
    const auto deadline = KeyClock::now() + limit;
    // Wakes the loop now and then, so that the deadline is seen even when nothing else happens.
    QTimer wake;
    wake.start(50);
    while (!shown()) {
        if (KeyClock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace quelmora::bench
