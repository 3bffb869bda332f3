#pragma once

#include <functional>

namespace quelmora::ui {

// Lets the window's event handlers run one at a time. A handler that shows a modal box runs an event loop of
// its own, and events still reach the window meanwhile (a timer, a key sent to a control, the answer of work
// done on another thread); the handler under way may be in the middle of a query, which must not be run
// again from inside itself. Such an event is dropped, unless it asks for a search or delivers an answer: the
// last search asked for runs once the handler under way is done, so that the list follows the text typed,
// and then the last answer delivered. A handler that waits for work leaving the window free (a picture on its
// way to the server) may let chosen handlers run inside its wait.
class EventGate {
public:
    // Runs `handler` now, or drops it while another handler runs.
    void run(const std::function<void()>& handler);
    // Runs `handler` as run() does; while another handler runs, it runs inside it when the handler under way
    // admits it at that moment (see Admitting), and is dropped otherwise. It admits nothing itself meanwhile,
    // unless it opens a wait of its own.
    void runAdmitted(const std::function<void()>& handler);
    // While one lives, the handler under way waits for work that leaves the window free: the handlers run by
    // runAdmitted run inside it.
    class Admitting {
    public:
        explicit Admitting(EventGate& gate);
        ~Admitting();
        Admitting(const Admitting&) = delete;
        Admitting& operator=(const Admitting&) = delete;

    private:
        EventGate& m_gate;
    };
    // Runs `search` now, or once the handler under way is done; of several, the last runs.
    void runOrDefer(std::function<void()> search);
    // Runs `delivery` now, or once the handler under way and a search deferred meanwhile are done; of
    // several, the last runs.
    void deliverOrDefer(std::function<void()> delivery);

private:
    bool m_running = false;
    int m_admitting = 0;
    std::function<void()> m_deferred;
    std::function<void()> m_deferredDelivery;
};

} // namespace quelmora::ui
