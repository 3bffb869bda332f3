/*
 * Runs the import's planning, writing and undoing on a worker and reports back through signals
 * emitted on the job's own thread. plan(), run() and undo() each hand the worker a closure with
 * copies of what it needs, so the work reads no settings from the object. Results travel in shared
 * pointers inside queued calls and live until the receivers have run. A standard exception ends in
 * a failure signal, while a stopped plan ends without a result signal.
 */
#include "ui/import/ImportJob.h"

#include "import/ImportReport.h"
#include "import/ProgressText.h"

#include <QMetaObject>
#include <chrono>
#include <exception>
#include <memory>

namespace quelmora::ui {
namespace {

constexpr std::chrono::milliseconds progressEvery(50);

} // namespace

ImportJob::ImportJob(catalog::ConnectionSettings settings, barcode::BarcodeSearch barcodeSearch,
                     QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_barcodeSearch(std::move(barcodeSearch)) {}

template <typename Call> void ImportJob::onGuiThread(Call call) {
    // The call runs later, when the worker may have moved on, so it must own what it uses. Queued
    // to this object, it is dropped if the job is destroyed first.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

std::function<void(std::size_t, std::size_t)> ImportJob::progressBy(void (ImportJob::*signal)(std::size_t,
                                                                                              std::size_t)) {
    return [this, signal, shown = std::chrono::steady_clock::time_point()](std::size_t done,
                                                                           std::size_t total) mutable {
        const auto now = std::chrono::steady_clock::now();
        // The time is kept in the closure, so each callback is throttled apart. After a report at
        // 0 ms, one at 20 ms is dropped and one at 60 ms goes out; one with done equal to total is
        // sent at any time.
        if (done != total && now - shown < progressEvery)
            return;
        shown = now;
        onGuiThread([this, signal, done, total] { emit(this->*signal)(done, total); });
    };
}

void ImportJob::plan(Scan scan) {
    m_worker.start([this, scan = std::move(scan), settings = m_settings,
                    search = m_barcodeSearch](const std::stop_token& stop) {
        import::ScanOptions options;
        options.cancel = stop;
        options.progress = progressBy(&ImportJob::scanProgress);
        try {
            import::ScanResult scanned = scan(options);
            if (scanned.cancelled)
                return;
            onGuiThread([this] { emit matchingStarted(); });
            catalog::Connection connection(settings);
            const import::PhotoReading photos{&search, progressBy(&ImportJob::barcodeProgress), stop};
            auto plan = std::make_shared<import::Plan>(
                import::makePlan(connection, std::move(scanned.entries), photos));
            if (stop.stop_requested())
                return;
            onGuiThread([this, plan] { emit planned(*plan); });
        } catch (const std::exception& error) {
            onGuiThread([this, message = QString::fromUtf8(error.what())] {
                emit failed(QStringLiteral("Não foi possível preparar a importação: ") + message);
            });
        }
    });
}

void ImportJob::run(const import::Plan& plan, const import::ReportPlace& place) {
    // A stop source cannot be reset, so each run gets a new one; a request left from an earlier
    // run would stop this one too.
    m_stopNow = std::stop_source();
    m_worker.start([this, plan = std::make_shared<const import::Plan>(plan), place, settings = m_settings,
                    stopNow = m_stopNow.get_token()](std::stop_token stop) {
        const auto started = std::chrono::steady_clock::now();
        import::RunOptions options;
        options.keptFolder = place.keptFolder;
        // Two ways to stop: requestStop() reaches `cancel`, while `stopNow` answers only to
        // stopAndWait().
        options.cancel = std::move(stop);
        options.stopNow = stopNow;
        options.progress = [this, started](const import::RunProgress& progress) {
            const QString line = QString::fromStdString(
                import::progressText(progress, std::chrono::steady_clock::now() - started));
            onGuiThread([this, progress, line] { emit runProgress(progress, line); });
        };
        try {
            auto result = std::make_shared<import::RunResult>(import::runImport(settings, *plan, options));
            // A report that cannot be written does not make the run a failure: its results still
            // go out, with the error beside them.
            QString reportError;
            try {
                import::writeReportCsv(place.reportFile, *plan, *result);
            } catch (const std::exception& error) {
                reportError = QString::fromUtf8(error.what());
            }
            onGuiThread([this, result, reportError] { emit ran(*result, reportError); });
        } catch (const std::exception& error) {
            onGuiThread([this, message = QString::fromUtf8(error.what())] {
                emit failed(QStringLiteral("A importação falhou: ") + message);
            });
        }
    });
}

void ImportJob::undo(const std::filesystem::path& reportFile) {
    // The stop token is left unused: an undo, once begun, runs to its end or its error, and
    // stopAndWait() waits for it.
    m_worker.start([this, reportFile, settings = m_settings](const std::stop_token&) {
        try {
            catalog::Connection connection(settings);
            auto results =
                std::make_shared<std::vector<import::UndoResult>>(import::undoImport(connection, reportFile));
            onGuiThread([this, results] { emit undone(*results); });
        } catch (const std::exception& error) {
            onGuiThread([this, message = QString::fromUtf8(error.what())] { emit undoFailed(message); });
        }
    });
}

void ImportJob::requestStop() {
    m_worker.requestStop();
}

void ImportJob::stopAndWait() {
    // Asked before the wait: the other way round, it would reach a run only after that had ended.
    m_stopNow.request_stop();
    m_worker.stopAndWait();
}

} // namespace quelmora::ui
