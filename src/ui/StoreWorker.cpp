#include "ui/StoreWorker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quelmora::ui {
namespace {

// How often the window shows how far the write has gone.
constexpr std::chrono::milliseconds progressPeriod{40};

} // namespace

// What the window's thread and the worker share: whether the job is done, and the event loop that waits for
// it, if there is one, to be told when it is.
struct StoreWorker::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = true;
    QEventLoop* waiting = nullptr;
    WriteProgress progress;
};

StoreWorker::StoreWorker(WriteDisplay& display)
    : m_display(display)
    , m_shared(std::make_shared<Shared>())
    , m_worker(catalog::ConnectionWorker::Overtaken::RunsOn) {}

StoreWorker::~StoreWorker() = default;

void StoreWorker::runAndWait(const catalog::ConnectionSettings& settings, Job job,
                             const std::function<void()>& meanwhile) {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->done = false;
        m_shared->progress.sent = 0;
        m_shared->progress.total = 0;
    }
    m_worker.ask(settings, [shared = m_shared, job = std::move(job)](catalog::Connection& connection) {
        job(connection, shared->progress);
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        if (shared->waiting)
            QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        shared->finished.notify_all();
    });
    m_display.showWriting();
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout,
                     [this] { m_display.showWritten(m_shared->progress.sent, m_shared->progress.total); });
    progress.start(progressPeriod);
    std::exception_ptr meanwhileError;
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) {
        meanwhileError = std::current_exception();
    }
    waitForJob();
    m_display.hideWriting();
    if (meanwhileError)
        std::rethrow_exception(meanwhileError);
}

// The job uses what the caller holds on its stack: the wait ends only once it is done, even when an event
// loop is ended from outside (the application quitting).
void StoreWorker::waitForJob() {
    QEventLoop loop;
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->done) {
        m_shared->waiting = &loop;
        lock.unlock();
        loop.exec();
        lock.lock();
        m_shared->waiting = nullptr;
    }
    m_shared->finished.wait(lock, [this] { return m_shared->done; });
}

} // namespace quelmora::ui
