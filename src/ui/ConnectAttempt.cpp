/*
 * Opens a catalogue connection on a detached thread and hands the result back through Shared,
 * which both threads hold. start marks the attempt as under way; finish stores the outcome under
 * the mutex, wakes a waiting takeBy and queues whenReady on the receiver's thread; takeBy empties
 * the slot so that start can run again. Once the destructor has set ended, finish drops the result
 * instead.
 */
#include "ui/ConnectAttempt.h"

#include "catalog/ClientThread.h"

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace quelmora::ui {

catalog::Connection::Opened ConnectAttempt::Outcome::take() {
    if (error)
        std::rethrow_exception(error);
    return std::move(opened);
}

// What the window's thread and the attempt's share; the attempt's thread holds it until it ends.
struct ConnectAttempt::Shared : std::enable_shared_from_this<Shared> {
    Shared(QObject& receiverObject, std::function<void()> whenReadyLater)
        : receiver(receiverObject)
        , whenReady(std::move(whenReadyLater)) {}

    // Keeps the outcome for the window; once the window is gone, closes what the attempt made, on the
    // attempt's own thread.
    void finish(Outcome result) {
        // Declared outside the locked block so that an unwanted handle is closed after the mutex
        // is released, and the window's destructor does not wait for it.
        std::optional<Outcome> unwanted;
        {
            const std::lock_guard lock(mutex);
            underWay = false;
            if (ended)
                unwanted = std::move(result);
            else
                outcome = std::move(result);
        }
        if (unwanted)
            return;
        ready.notify_all();
        // Queued even when takeBy has already taken the outcome, so whenReady may find nothing
        // left to take.
        QMetaObject::invokeMethod(
            &receiver,
            [alive = weak_from_this()] {
                // The attempt's thread can still hold Shared after the window is gone, so ended is
                // checked as well.
                const auto shared = alive.lock();
                if (shared && !shared->ended)
                    shared->whenReady();
            },
            Qt::QueuedConnection);
    }

    QObject& receiver;
    const std::function<void()> whenReady;
    mutable std::mutex mutex;
    std::condition_variable ready;
    bool underWay = false;
    // Set by the window's thread when the window goes: nothing is announced after.
    std::atomic<bool> ended = false;
    std::optional<Outcome> outcome;
};

ConnectAttempt::ConnectAttempt(QObject& receiver, std::function<void()> whenReady)
    : m_shared(std::make_shared<Shared>(receiver, std::move(whenReady))) {}

ConnectAttempt::~ConnectAttempt() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->ended = true;
}

void ConnectAttempt::start(const catalog::ConnectionSettings& settings) {
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->underWay || m_shared->outcome)
            return;
        m_shared->underWay = true;
    }
    std::thread([shared = m_shared, settings] {
        const catalog::ClientThread client;
        Outcome outcome{settings, nullptr, nullptr};
        // An exception leaving the thread's function would end the program, so it travels in the
        // outcome until take raises it.
        try {
            outcome.opened = catalog::Connection::open(settings);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        shared->finish(std::move(outcome));
    }).detach();
}

std::optional<ConnectAttempt::Outcome>
ConnectAttempt::takeBy(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_shared->mutex);
    // An outcome already there is returned at once, even past the deadline; with no attempt
    // started, this waits the deadline out.
    m_shared->ready.wait_until(lock, deadline, [this] { return m_shared->outcome.has_value(); });
    // A moved-from optional would still hold a value and keep start from running.
    return std::exchange(m_shared->outcome, std::nullopt);
}

bool ConnectAttempt::isUnderWay() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->underWay || m_shared->outcome.has_value();
}

} // namespace quelmora::ui
