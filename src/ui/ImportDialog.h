#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "import/ImportRun.h"
#include "import/Plan.h"
#include "import/Scan.h"
#include "import/UndoImport.h"
#include "ui/ImportWorker.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

namespace quelmora::app {
class Application;
}

namespace quelmora::ui {

class ImportPlanModel;
class ImportStatusFilter;
class ImportThumbnails;

// The picture import, beside the main window and never blocking it: the files are read and matched off the
// GUI thread, the preview lets the user choose what is written, the run writes on a thread of its own with
// its progress, and the report that follows offers to save it and to undo the run. Closing it stops a scan
// or a run after the file under way and waits for it.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    // Lists the files to import, honouring the options' progress and cancel.
    using Scan = std::function<import::ScanResult(const import::ScanOptions&)>;
    enum class Stage { Scanning, Preview, Running, Report, Undoing, Undone, Failed };

    // Starts reading the files at once. `settings` are the main window's connection's: the dialog's work
    // runs on connections of its own made with them. The pictures are searched for barcodes with
    // `barcodeSearch`. `origin` names what is imported in the title.
    ImportDialog(QWidget* parent, app::Application& application, catalog::ConnectionSettings settings,
                 barcode::BarcodeSearch barcodeSearch, const QString& origin, Scan scan);
    ~ImportDialog() override;

    Stage stage() const noexcept { return m_stage; }
    // Reading, running or undoing.
    bool isBusy() const noexcept;
    const import::Plan& plan() const noexcept { return m_plan; }
    // The run's report, written when the run ended; empty before.
    const std::filesystem::path& reportFile() const noexcept { return m_reportFile; }

    QLabel* stageText;
    QProgressBar* progressBar;
    QLabel* progressLine;
    QComboBox* statusFilter; // "Todas as situações" and each status found, with its count
    QCheckBox* replaceExisting;
    QLabel* statusCounts;
    QTableView* planView;
    QLabel* summary;
    QLabel* stopNotice;
    QTableWidget* results; // the run's result of each file, then the undo's of each product
    QPushButton* importButton;
    QPushButton* cancelButton;
    QPushButton* saveReportButton;
    QPushButton* undoButton;
    QPushButton* closeButton;

signals:
    // The run or its undo wrote to the catalogue.
    void catalogueChanged();

public slots:
    void done(int result) override;

private:
    void buildControls();
    void setStage(Stage stage);
    void startScan(Scan scan);
    void showScanProgress(std::size_t done, std::size_t total);
    void showPlan(import::Plan plan);
    void showPlanCounts();
    void filterByStatus();
    void startRun();
    void showRunProgress(const import::RunProgress& progress, const QString& text);
    void showReport(const import::RunResult& result, const QString& reportError);
    void cancelRun();
    void saveReport();
    void startUndo();
    void showUndo(const std::vector<import::UndoResult>& undone, const QString& error);
    void fail(const QString& message);
    template <typename Call> void onGuiThread(Call call);
    // A progress callback for a worker's job that shows its figures through `show` on the GUI thread, at most
    // every few dozen milliseconds, and always the last.
    std::function<void(std::size_t, std::size_t)>
    progressShownBy(void (ImportDialog::*showFigures)(std::size_t, std::size_t));
    void showBarcodeProgress(std::size_t done, std::size_t total);

    app::Application& m_app;
    catalog::ConnectionSettings m_settings;
    barcode::BarcodeSearch m_barcodeSearch;
    Stage m_stage = Stage::Scanning;
    import::Plan m_plan;
    std::optional<import::RunResult> m_result;
    std::filesystem::path m_reportFile;
    QWidget* m_choices; // the status filter and the choice for all
    ImportThumbnails* m_thumbnails;
    ImportStatusFilter* m_filter;
    ImportPlanModel* m_model = nullptr;
    // Last, so that it stops before anything its job's results would reach.
    ImportWorker m_worker;
};

} // namespace quelmora::ui
