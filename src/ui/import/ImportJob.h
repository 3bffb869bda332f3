#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "import/ImportRun.h"
#include "import/Plan.h"
#include "import/ReportPlace.h"
#include "import/Scan.h"
#include "import/UndoImport.h"
#include "ui/import/ImportWorker.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

namespace quelmora::ui {

// What the import dialog asks the import layer to do: read the files and plan them, run a plan, undo a run.
// One job at a time, on a thread of its own with catalogue connections of its own made with the main window's
// settings. Each answer comes back as a signal on the GUI thread; nothing on the job's thread touches a
// widget. Destroying the job stops the one under way after the file under way and waits for it.
class ImportJob final : public QObject {
    Q_OBJECT
public:
    // Lists the files to import, honouring the options' progress and cancel.
    using Scan = std::function<import::ScanResult(const import::ScanOptions&)>;

    // The pictures are searched for barcodes with `barcodeSearch`.
    ImportJob(catalog::ConnectionSettings settings, barcode::BarcodeSearch barcodeSearch, QObject* parent);

    // Lists the files with `scan`, then plans them against the catalogue: planned, or failed.
    void plan(Scan scan);
    // Writes `plan`, keeping the report and the replaced pictures in `place`: ran, or failed.
    void run(const import::Plan& plan, const import::ReportPlace& place);
    // Puts back what the run reported in `reportFile` changed: undone, or undoFailed.
    void undo(const std::filesystem::path& reportFile);
    // Asks the job under way to stop after the file under way; returns at once.
    void requestStop();
    // Stops the job under way and waits until it has ended: a run at once, letting go of a file being read
    // (only a statement under way on the server is waited for), a scan or a plan at its next stopping point;
    // an undo ends whole.
    void stopAndWait();

signals:
    void scanProgress(std::size_t done, std::size_t total);
    // The files are read; their products are being looked for.
    void matchingStarted();
    void barcodeProgress(std::size_t done, std::size_t total);
    void planned(const import::Plan& plan);
    // `line` says the run's pace and what is left, as the command line says it.
    void runProgress(const import::RunProgress& progress, const QString& line);
    // The run ended (whole, cancelled or stopped); `reportError` says why its report could not be written.
    void ran(const import::RunResult& result, const QString& reportError);
    void undone(const std::vector<import::UndoResult>& undone);
    void undoFailed(const QString& error);
    // The files could not be planned, or the run could not begin; `message` is the user's.
    void failed(const QString& message);

private:
    template <typename Call> void onGuiThread(Call call);
    // A progress callback that emits `signal` on the GUI thread at most every few dozen milliseconds, and
    // always for the last file.
    std::function<void(std::size_t, std::size_t)> progressBy(void (ImportJob::*signal)(std::size_t,
                                                                                       std::size_t));

    catalog::ConnectionSettings m_settings;
    barcode::BarcodeSearch m_barcodeSearch;
    // Ends the run under way at once, where the worker's own stop waits for the file under way.
    std::stop_source m_stopNow;
    // Last, so that it stops before anything its job's answers would reach.
    ImportWorker m_worker;
};

} // namespace quelmora::ui
