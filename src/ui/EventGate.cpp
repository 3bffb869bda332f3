/*
 * Keeps handlers from overlapping with one flag, m_running, and holds one slot for a deferred
 * search and one for a deferred delivery, which run() empties after its handler.
 */
#include "ui/EventGate.h"

#include <QScopedValueRollback>
#include <utility>

namespace quelmora::ui {

void EventGate::run(const std::function<void()>& handler) {
    if (m_running)
        return;
    m_running = true;
    // Its destructor also runs when a handler throws: the gate opens again, and whatever was still
    // deferred is discarded.
    struct Done {
        EventGate& gate;
        ~Done() {
            gate.m_running = false;
            gate.m_deferred = nullptr;
            gate.m_deferredDelivery = nullptr;
        }
    } done{*this};
    handler();
    // The slot is emptied before its function is called, so that a search may defer another one;
    // the loop then runs that one before a waiting delivery.
    while (m_deferred || m_deferredDelivery)
        std::exchange(m_deferred ? m_deferred : m_deferredDelivery, nullptr)();
}

void EventGate::runAdmitted(const std::function<void()>& handler) {
    if (!m_running) {
        run(handler);
        return;
    }
    if (m_admitting == 0)
        return;
    // The deferred search and answers wait for the outermost handler, whose work they follow.
    const QScopedValueRollback closed(m_admitting, 0);
    handler();
}

EventGate::Admitting::Admitting(EventGate& gate)
    : m_gate(gate) {
    ++m_gate.m_admitting;
}

EventGate::Admitting::~Admitting() {
    --m_gate.m_admitting;
}

void EventGate::runOrDefer(std::function<void()> search) {
    if (m_running)
        m_deferred = std::move(search);
    else
        run(search);
}

void EventGate::deliverOrDefer(std::function<void()> delivery) {
    if (m_running)
        m_deferredDelivery = std::move(delivery);
    else
        run(delivery);
}

} // namespace quelmora::ui
