#pragma once

#include "catalog/ConnectionWorker.h"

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

// Work of the window done on a thread with a connection of its own (a catalog::ConnectionWorker): the newest
// work asked for is the only one whose outcome is handed back. The window waits for it a moment after asking,
// so that work done quickly is shown at once, as if the window had done it itself; when it takes longer, the
// window goes on, and `finishedLater` runs on the window's thread once the outcome is ready.
template <typename Value> class NewestWork {
public:
    using Work = std::function<Value(catalog::Connection&)>;

    NewestWork(QObject& receiver, catalog::ConnectionWorker::Overtaken overtaken,
               std::function<void()> finishedLater)
        : m_shared(std::make_shared<Shared>(receiver, std::move(finishedLater)))
        , m_worker(std::in_place, overtaken) {}
    ~NewestWork() { stop(); }
    NewestWork(const NewestWork&) = delete;
    NewestWork& operator=(const NewestWork&) = delete;

    // Runs `work` on a connection made with `settings`, in place of the work asked for before.
    void ask(const catalog::ConnectionSettings& settings, Work work) {
        if (!m_worker)
            return;
        std::uint64_t number = 0;
        {
            const std::lock_guard lock(m_shared->mutex);
            number = ++m_shared->newest;
            m_shared->outcome.reset();
        }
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
    }

    // The next work runs on a new connection (see catalog::ConnectionWorker::renewConnection).
    void renewConnection() {
        if (m_worker)
            m_worker->renewConnection();
    }

    // The outcome of the newest work when it is ready by `deadline`; taken, finishedLater does not run for
    // it.
    std::optional<WorkOutcome<Value>> waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_shared->mutex);
        m_shared->finished.wait_until(lock, deadline, [this] { return m_shared->outcome.has_value(); });
        return take(lock);
    }

    // The outcome of the newest work when it is ready and not taken yet.
    std::optional<WorkOutcome<Value>> takeFinished() {
        std::unique_lock lock(m_shared->mutex);
        return take(lock);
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
    std::optional<catalog::ConnectionWorker> m_worker;
};

} // namespace quelmora::ui
