#include "ui/StoreWorker.h"

#include <QTimer>
#include <chrono>
#include <exception>

namespace quelmora::ui {
namespace {

// How often the window shows how far the write has gone.
constexpr std::chrono::milliseconds progressPeriod{40};

} // namespace

// What the window's thread and the worker share.
struct StoreWorker::Shared {
    WorkDone done;
    WriteProgress progress;
};

StoreWorker::StoreWorker(WriteDisplay& display)
    : m_display(display)
    , m_shared(std::make_shared<Shared>())
    , m_worker(catalog::ConnectionWorker::Overtaken::RunsOn) {}

StoreWorker::~StoreWorker() = default;

void StoreWorker::runAndWait(const catalog::ConnectionSettings& settings, Job job,
                             const std::function<void()>& meanwhile, Shown shown) {
    m_shared->done.begin();
    m_shared->progress.sent = 0;
    m_shared->progress.total = 0;
    m_worker.ask(settings, [shared = m_shared, job = std::move(job)](catalog::Connection& connection) {
        job(connection, shared->progress);
        shared->done.finish();
    });
    QTimer progress;
    if (shown == Shown::AsWrite) {
        m_display.showWriting();
        QObject::connect(&progress, &QTimer::timeout, [this] {
            m_display.showWritten(m_shared->progress.sent, m_shared->progress.total);
        });
        progress.start(progressPeriod);
    }
    std::exception_ptr meanwhileError;
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) {
        meanwhileError = std::current_exception();
    }
    m_shared->done.await();
    if (shown == Shown::AsWrite)
        m_display.hideWriting();
    if (meanwhileError)
        std::rethrow_exception(meanwhileError);
}

} // namespace quelmora::ui
