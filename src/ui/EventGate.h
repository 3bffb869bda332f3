#pragma once

#include <functional>

namespace quelmora::ui {

// Lets the window's event handlers run one at a time. A handler that shows a modal box runs an event loop of
// its own, and events still reach the window meanwhile (a timer, a key sent to a control, the answer of work
// done on another thread); the handler under way may be in the middle of a query, which must not be run
// again from inside itself. Such an event is dropped, unless it asks for a search or delivers an answer: the
// last search asked for runs once the handler under way is done, so that the list follows the text typed,
// and then the last answer delivered.
class EventGate {
public:
    // Runs `handler` now, or drops it while another handler runs.
    void run(const std::function<void()>& handler);
    // Runs `search` now, or once the handler under way is done; of several, the last runs.
    void runOrDefer(std::function<void()> search);
    // Runs `delivery` now, or once the handler under way and a search deferred meanwhile are done; of
    // several, the last runs.
    void deliverOrDefer(std::function<void()> delivery);

private:
    bool m_running = false;
    std::function<void()> m_deferred;
    std::function<void()> m_deferredDelivery;
};

} // namespace quelmora::ui
