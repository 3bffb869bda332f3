#pragma once

#include "catalog/ClientThread.h"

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

// What `read` gives: a short read on the window's connection (a row, a description), run as runAwayFromWindow
// runs work, so that the window takes its events while the server answers. The connection is the thread's
// alone meanwhile: the window's gate holds back every handler that would use it.
template <typename Read> auto readAwayFromWindow(Read&& read) -> decltype(read()) {
    return valueAwayFromWindow([&] {
        const catalog::ClientThread client;
        return read();
    });
}

} // namespace quelmora::ui
