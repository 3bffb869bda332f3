#pragma once

#include "catalog/ClientThread.h"
#include "catalog/Connection.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QEventLoop;

namespace quelmora::ui {

// The end of work done on another thread, awaited on the window's thread in an event loop, as a box would be:
// the window paints and takes its events meanwhile, while its gate holds back the handlers that would start
// other work.
class WorkDone {
public:
    // The work begins.
    void begin();
    // Called by the work, on its thread, once it is done.
    void finish();
    // Returns once the work is done. The work may use what the caller holds on its stack: the wait ends only
    // then, even when its event loop is ended from outside (the application quitting).
    void await();

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = true;
    QEventLoop* m_waiting = nullptr;
};

// Runs `work` on a thread of its own, awaited as WorkDone::await does, and raises what it raised. For work
// of the window's own that takes longer than a frame (decoding a photo, encoding its text).
void runAwayFromWindow(const std::function<void()>& work);

// What `work` gives, run as runAwayFromWindow runs work.
template <typename Work> auto valueAwayFromWindow(Work&& work) -> decltype(work()) {
    std::optional<decltype(work())> value;
    runAwayFromWindow([&] { value.emplace(work()); });
    return std::move(*value);
}

// What `read` gives on `connection`, the window's: a read of a row, a description or a product's pictures,
// run as runAwayFromWindow runs work, so that the window takes its events while the server answers. The
// connection is the thread's alone meanwhile: the window's gate holds back every handler that would use it,
// and a late answer's close of it for a lost server waits for the read (Connection::holdForUse).
template <typename Read>
auto readAwayFromWindow(catalog::Connection& connection, Read&& read) -> decltype(read(connection)) {
    return valueAwayFromWindow([&] {
        const catalog::ClientThread client;
        const auto held = connection.holdForUse();
        return read(connection);
    });
}

} // namespace quelmora::ui
