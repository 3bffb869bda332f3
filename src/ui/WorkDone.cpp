/*
 * Blocks a caller until another thread's work ends while its event loop keeps turning: begin()
 * clears the flag before the thread starts, finish() sets it and posts a quit to the waiting loop,
 * and await() returns once it is set.
 */
#include "ui/WorkDone.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <memory>
#include <thread>

namespace quelmora::ui {

void WorkDone::begin() {
    const std::lock_guard lock(m_mutex);
    m_done = false;
}

void WorkDone::finish() {
    const std::lock_guard lock(m_mutex);
    m_done = true;
    if (m_waiting)
        QMetaObject::invokeMethod(m_waiting, &QEventLoop::quit, Qt::QueuedConnection);
    m_finished.notify_all();
}

void WorkDone::await() {
    QEventLoop loop;
    std::unique_lock lock(m_mutex);
    if (!m_done) {
        m_waiting = &loop;
        // A quit posted between this unlock and exec() stays queued and ends the loop once it
        // runs.
        lock.unlock();
        loop.exec();
        lock.lock();
        m_waiting = nullptr;
    }
    m_finished.wait(lock, [this] { return m_done; });
}

void runAwayFromWindow(const std::function<void()>& work) {
    WorkDone done;
    done.begin();
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.finish();
    });
    done.await();
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace quelmora::ui
