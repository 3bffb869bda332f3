#include "ui/EventGate.h"

#include <utility>

namespace quelmora::ui {

void EventGate::run(const std::function<void()>& handler) {
    if (m_running)
        return;
    m_running = true;
    struct Done {
        EventGate& gate;
        ~Done() {
            gate.m_running = false;
            gate.m_deferred = nullptr;
        }
    } done{*this};
    handler();
    while (m_deferred)
        std::exchange(m_deferred, nullptr)();
}

void EventGate::runOrDefer(std::function<void()> search) {
    if (m_running)
        m_deferred = std::move(search);
    else
        run(search);
}

} // namespace quelmora::ui
