/*
 * Runs each write on a lane from the free list, or a new one when none is free, while the caller
 * waits in runAndWait. Both threads hold the same WriteUnderWay: the worker signals the end
 * through it, and a timer adds up the progress of the shown writes for the display.
 */
#include "ui/StoreWorker.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace quelmora::ui {
namespace {

// How often the window shows how far the writes have gone.
constexpr std::chrono::milliseconds progressPeriod{40};

} // namespace

// What the window's thread and the write's thread share.
struct StoreWorker::WriteUnderWay {
    WorkDone done;
    WriteProgress progress;
};

StoreWorker::StoreWorker(WriteDisplay& display)
    : m_display(display) {
    QObject::connect(&m_progressTimer, &QTimer::timeout, [this] { showProgress(); });
}

StoreWorker::~StoreWorker() = default;

void StoreWorker::runAndWait(const catalog::ConnectionSettings& settings, Job job,
                             const std::function<void()>& meanwhile, Shown shown) {
    Lane lane = takeFreeLane();
    const auto write = std::make_shared<WriteUnderWay>();
    write->done.begin();
    lane.worker->ask(settings, [write, job = std::move(job)](catalog::Connection& connection) {
        // The job run() passes catches whatever the write throws, so finish() is reached and the
        // wait ends.
        job(connection, write->progress);
        write->done.finish();
    });
    if (shown == Shown::AsWrite)
        show(write);
    // Held until the write ends: the job refers to locals of run(), which must not unwind while
    // the worker still uses them.
    std::exception_ptr meanwhileError;
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) {
        meanwhileError = std::current_exception();
    }
    write->done.await();
    m_freeLanes.push_back(std::move(lane));
    if (shown == Shown::AsWrite)
        stopShowing(write);
    if (meanwhileError)
        std::rethrow_exception(meanwhileError);
}

StoreWorker::Lane StoreWorker::takeFreeLane() {
    if (m_freeLanes.empty())
        return {std::make_unique<catalog::ConnectionWorker>(catalog::ConnectionWorker::Overtaken::RunsOn),
                m_generation};
    Lane lane = std::move(m_freeLanes.back());
    m_freeLanes.pop_back();
    // Renewal waits until a lane is taken: one last used at generation 2 gets a new connection
    // when m_generation is 3, even if it was busy when the number rose.
    if (lane.generation != m_generation) {
        lane.worker->renewConnection();
        lane.generation = m_generation;
    }
    return lane;
}

void StoreWorker::show(const std::shared_ptr<WriteUnderWay>& write) {
    // Overlapping writes share one display: the first shown starts it, the last to end hides it.
    if (m_shown.empty()) {
        m_display.showWriting();
        m_progressTimer.start(progressPeriod);
    }
    m_shown.push_back(write);
}

void StoreWorker::stopShowing(const std::shared_ptr<WriteUnderWay>& write) {
    m_shown.erase(std::find(m_shown.begin(), m_shown.end(), write));
    if (!m_shown.empty())
        return;
    m_progressTimer.stop();
    m_display.hideWriting();
}

void StoreWorker::showProgress() {
    std::size_t sent = 0;
    std::size_t total = 0;
    for (const std::shared_ptr<WriteUnderWay>& write : m_shown) {
        sent += write->progress.sent;
        total += write->progress.total;
    }
    m_display.showWritten(sent, total);
}

} // namespace quelmora::ui
