#pragma once

#include "catalog/ConnectionWorker.h"
#include "catalog/DatabaseError.h"

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quelmora::ui {

// What a piece of work gave: its value, or what it raised.
template <typename Value> class WorkOutcome {
public:
    explicit WorkOutcome(Value value)
        : m_value(std::move(value)) {}
    explicit WorkOutcome(std::exception_ptr error)
        : m_error(std::move(error)) {}

    // The value; raises again what the work raised.
    Value take() {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(*m_value);
    }

private:
    std::optional<Value> m_value;
    std::exception_ptr m_error;
};

// The outcome's value. An error the worker's connection met is raised as `windowConnection` would raise it:
// one that means the server is lost closes that connection too.
template <typename Value>
Value takeOnWindowConnection(WorkOutcome<Value>& outcome, catalog::Connection& windowConnection) {
    try {
        return outcome.take();
    } catch (const catalog::DatabaseError& error) {
        windowConnection.raiseError(error.code(), error.what());
    }
}

// How an answer that comes after its event's patience is shown: `showing` shows it, and the route runs it
// where the answer belongs (through the window's gate, under an error report) and takes what it raises.
using LateRoute = std::function<void(const std::function<void()>& showing)>;

// Work of the window done on a thread with a connection of its own (a catalog::ConnectionWorker): the newest
// work asked for is the only one whose outcome is shown. The window waits for it a moment after asking, so
// that work done quickly is shown at once, as if the window had done it itself; when it takes longer, the
// window goes on, and the outcome is shown on the window's thread once it is ready.
template <typename Value> class NewestWork {
public:
    using Work = std::function<Value(catalog::Connection&)>;
    using Show = std::function<void(WorkOutcome<Value>&)>;

    NewestWork(QObject& receiver, catalog::ConnectionWorker::Overtaken overtaken)
        : m_shared(std::make_shared<Shared>(receiver, [this] { showLate(); }))
        , m_worker(std::in_place, overtaken) {}
    ~NewestWork() { stop(); }
    NewestWork(const NewestWork&) = delete;
    NewestWork& operator=(const NewestWork&) = delete;

    // Runs `work` on a connection made with `settings`, in place of the work asked for before, and hands its
    // outcome to `show`: at once when it is ready by `answerBy`, and what `show` raises then leaves through
    // this call; otherwise once it is ready, through `late`. Whether it was shown at once.
    bool ask(const catalog::ConnectionSettings& settings, Work work,
             std::chrono::steady_clock::time_point answerBy, Show show, LateRoute late) {
        if (!m_worker)
            return false;
        std::uint64_t number = 0;
        {
            const std::lock_guard lock(m_shared->mutex);
            number = ++m_shared->newest;
            m_shared->outcome.reset();
        }
        m_show = show;
        m_late = std::move(late);
        m_worker->ask(settings,
                      [shared = m_shared, number, work = std::move(work)](catalog::Connection& connection) {
                          std::optional<WorkOutcome<Value>> outcome;
                          try {
                              outcome.emplace(work(connection));
                          } catch (...) {
                              outcome.emplace(std::current_exception());
                          }
                          shared->finish(number, std::move(*outcome));
                      });
        std::optional<WorkOutcome<Value>> outcome = waitUntil(answerBy);
        if (outcome)
            show(*outcome);
        return outcome.has_value();
    }

    // The next work runs on a new connection (see catalog::ConnectionWorker::renewConnection).
    void renewConnection() {
        if (m_worker)
            m_worker->renewConnection();
    }

    // Whether the newest work asked for has an outcome not taken yet, or is still under way.
    bool isUnderWay() const {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->taken != m_shared->newest;
    }

    // Ends the work: a running job is stopped as an overtaken one would be, and nothing more is asked for or
    // handed back.
    void stop() {
        m_worker.reset();
        const std::lock_guard lock(m_shared->mutex);
        m_shared->outcome.reset();
        m_shared->finishedLater = nullptr;
    }

private:
    std::optional<WorkOutcome<Value>> waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_shared->mutex);
        m_shared->finished.wait_until(lock, deadline, [this] { return m_shared->outcome.has_value(); });
        return take(lock);
    }

    // The outcome is taken when the route runs the showing, which may be later still: an outcome overtaken
    // meanwhile is not shown.
    void showLate() {
        const LateRoute late = m_late;
        late([this] {
            std::unique_lock lock(m_shared->mutex);
            std::optional<WorkOutcome<Value>> outcome = take(lock);
            lock.unlock();
            if (!outcome)
                return;
            // Held here, as the route is: showing may ask for new work, which takes their places.
            const Show show = m_show;
            show(*outcome);
        });
    }

    // What the window's thread and the jobs on the worker share. A job's call to finishedLater is queued to
    // the receiver's thread and finds nothing to do once the work has ended.
    struct Shared : std::enable_shared_from_this<Shared> {
        Shared(QObject& receiverObject, std::function<void()> whenFinished)
            : receiver(receiverObject)
            , finishedLater(std::move(whenFinished)) {}

        void finish(std::uint64_t number, WorkOutcome<Value> result) {
            {
                const std::lock_guard lock(mutex);
                if (number != newest)
                    return;
                outcome = std::move(result);
            }
            finished.notify_all();
            QMetaObject::invokeMethod(
                &receiver,
                [alive = this->weak_from_this()] {
                    if (const auto shared = alive.lock(); shared && shared->finishedLater)
                        shared->finishedLater();
                },
                Qt::QueuedConnection);
        }

        QObject& receiver;
        std::function<void()> finishedLater;
        std::mutex mutex;
        std::condition_variable finished;
        std::uint64_t newest = 0;
        std::uint64_t taken = 0;
        std::optional<WorkOutcome<Value>> outcome;
    };

    std::optional<WorkOutcome<Value>> take(std::unique_lock<std::mutex>&) {
        if (!m_shared->outcome)
            return std::nullopt;
        m_shared->taken = m_shared->newest;
        return std::exchange(m_shared->outcome, std::nullopt);
    }

    std::shared_ptr<Shared> m_shared;
    Show m_show;
    LateRoute m_late;
    std::optional<catalog::ConnectionWorker> m_worker;
};

} // namespace quelmora::ui
