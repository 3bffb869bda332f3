#pragma once

#include "catalog/Connection.h"
#include "catalog/ConnectionWorker.h"
#include "ui/NewestWork.h"
#include "ui/WorkDone.h"
#include "ui/WriteDisplay.h"

#include <QTimer>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quelmora::ui {

// How far the text of the write under way has gone to the server: set on the worker, read by the window.
struct WriteProgress {
    std::atomic<std::size_t> sent{0};
    std::atomic<std::size_t> total{0};
};

// The window's writes (an attach's store, a removal, an undo) on connections of their own, on threads of
// their own. The window waits for each in an event loop, as it would behind a box: it paints, shows the
// writes under way and takes input meanwhile, while its gate holds back the handlers that would start other
// work. So the handler that asked for the write still ends with it done, as when the window wrote on its own
// connection. A write asked for while another is awaited (a handler the gate let in meanwhile) runs on a
// connection of its own, beside the first.
class StoreWorker {
public:
    explicit StoreWorker(WriteDisplay& display);
    ~StoreWorker();
    // The next write of each connection runs on a new one: the window's was closed or found lost, and the
    // workers' may be as stale.
    void renewConnection() { ++m_generation; }
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    template <typename Value> using Write = std::function<Value(catalog::Connection&, WriteProgress&)>;

    // Whether the window shows the work under way as a write.
    enum class Shown { AsWrite, Not };

    // Runs `write` on a connection made with `windowConnection`'s settings and returns its value once it is
    // done; `meanwhile` runs on the window's thread as soon as the write has started (it may wait and ask
    // the user) and the wait goes on after it. Raises what `meanwhile` raised, or else what `write` raised,
    // as `windowConnection` raises it (a server lost closes that connection too). A read that only
    // prepares a write (the server's limits) is not shown.
    template <typename Value>
    Value run(catalog::Connection& windowConnection, Write<Value> write,
              const std::function<void()>& meanwhile = {}, Shown shown = Shown::AsWrite) {
        std::optional<WorkOutcome<Value>> outcome;
        runAndWait(
            windowConnection.settings(),
            [&outcome, &write](catalog::Connection& connection, WriteProgress& progress) {
                try {
                    outcome.emplace(write(connection, progress));
                } catch (...) {
                    outcome.emplace(std::current_exception());
                }
            },
            meanwhile, shown);
        return takeOnWindowConnection(*outcome, windowConnection);
    }

private:
    struct WriteUnderWay;
    using Job = std::function<void(catalog::Connection&, WriteProgress&)>;
    // A connection with its thread, free for the next write, and the renewal its connection last followed.
    struct Lane {
        std::unique_ptr<catalog::ConnectionWorker> worker;
        unsigned generation = 0;
    };

    void runAndWait(const catalog::ConnectionSettings& settings, Job job,
                    const std::function<void()>& meanwhile, Shown shown);
    Lane takeFreeLane();
    void show(const std::shared_ptr<WriteUnderWay>& write);
    void stopShowing(const std::shared_ptr<WriteUnderWay>& write);
    void showProgress();

    WriteDisplay& m_display;
    unsigned m_generation = 0;
    std::vector<Lane> m_freeLanes;
    // The writes shown under way, whose progress is shown together.
    std::vector<std::shared_ptr<WriteUnderWay>> m_shown;
    QTimer m_progressTimer;
};

} // namespace quelmora::ui
