#pragma once

#include "barcode/BarcodeSearch.h"
#include "catalog/Connection.h"
#include "import/ImportRun.h"
#include "import/UndoImport.h"
#include "ui/import/ImportJob.h"

#include <QDialog>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace quelmora::app {
class Application;
}

namespace quelmora::ui {

class ImportPlanPage;
class ImportProgressPanel;
class ImportReportPage;

// The picture import, beside the main window and never blocking it: the files are read and matched off the
// GUI thread, the preview lets the user choose what is written, the run writes on a thread of its own with
// its progress, and the report that follows offers to save it and to undo the run. Closing it stops a scan
// at its next file and a run at once, writing the report of what was done, and waits for that.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    using Scan = ImportJob::Scan;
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
    // The run's report, written when the run ended; empty before.
    const std::filesystem::path& reportFile() const noexcept { return m_reportFile; }

    // The controls of the preview and of the report, owned by their pages.
    QComboBox* statusFilter;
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

signals:
    // The run or its undo wrote to the catalogue.
    void catalogueChanged();

public slots:
    void done(int result) override;

private:
    void buildControls();
    void connectJob();
    // Each stage shows its page (none: the progress alone) and offers its buttons.
    void enter(Stage stage, QWidget* page, std::initializer_list<QPushButton*> offered);
    void showScanning();
    void showPreview(const import::Plan& plan);
    void showRunning();
    void showReport(const import::RunResult& result, const QString& reportError);
    void showUndoing();
    void showUndone(const std::vector<import::UndoResult>& undone);
    void showUndoFailure(const QString& error);
    void showFailure(const QString& message);
    void cancelRun();
    void saveReport();

    app::Application& m_app;
    Stage m_stage = Stage::Scanning;
    std::optional<import::RunResult> m_result;
    std::filesystem::path m_reportFile;
    ImportProgressPanel* m_progress;
    QStackedWidget* m_pages;
    ImportPlanPage* m_planPage;
    ImportReportPage* m_reportPage;
    QPushButton* m_closeButton;
    ImportJob* m_job;
};

} // namespace quelmora::ui
