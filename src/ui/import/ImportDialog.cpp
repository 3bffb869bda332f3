/*
 * Leads the user through an import as a chain of stages: scan, preview, run, report and undo.
 * Button clicks start or stop work in the job, whose signals call the show methods; these fill the
 * progress panel or a page and pass to enter(), which sets the stage and the buttons offered. The
 * plan is read back from the preview page for the run and its report, while the undo works from
 * the run's report file. showRunning() and showUndoing() check the stage first, as each is valid
 * in one stage only.
 */
#include "ui/import/ImportDialog.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "import/ImportReport.h"
#include "import/ProgressText.h"
#include "import/ReportPlace.h"
#include "import/ReportText.h"
#include "import/UndoSummary.h"
#include "ui/import/ImportPlanPage.h"
#include "ui/import/ImportProgressPanel.h"
#include "ui/import/ImportReportPage.h"
#include "ui/import/ImportTableText.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace quelmora::ui {
namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default otherwise, and Enter in another control could press
    // one.
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

ImportDialog::ImportDialog(QWidget* parent, app::Application& application,
                           catalog::ConnectionSettings settings, barcode::BarcodeSearch barcodeSearch,
                           const QString& origin, Scan scan)
    : QDialog(parent)
    , m_app(application)
    , m_job(new ImportJob(std::move(settings), std::move(barcodeSearch), this)) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importar Imagens - ") + origin);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // connectJob() needs the progress panel that buildControls() makes, and the scan starts last,
    // with its receivers connected and the scanning stage shown.
    buildControls();
    connectJob();
    showScanning();
    m_job->plan(std::move(scan));
}

ImportDialog::~ImportDialog() {
    // A dialog can be destroyed without done(), for example with its parent, and the worker uses
    // the job, a child destroyed only after this body.
    m_job->stopAndWait();
}

void ImportDialog::buildControls() {
    m_progress = new ImportProgressPanel(this);
    m_planPage = new ImportPlanPage(this);
    m_reportPage = new ImportReportPage(this);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_planPage);
    m_pages->addWidget(m_reportPage);
    statusFilter = m_planPage->statusFilter;
    replaceExisting = m_planPage->replaceExisting;
    statusCounts = m_planPage->statusCounts;
    planView = m_planPage->planView;
    summary = m_reportPage->summary;
    stopNotice = m_reportPage->stopNotice;
    results = m_reportPage->results;

    importButton = button(QStringLiteral("Importar"), "importButton", this);
    cancelButton = button(QStringLiteral("Cancelar"), "cancelButton", this);
    saveReportButton = button(QStringLiteral("Salvar relatório"), "saveReportButton", this);
    undoButton = button(QStringLiteral("Desfazer importação"), "undoButton", this);
    m_closeButton = button(QStringLiteral("Fechar"), "closeButton", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveReportButton);
    buttons->addWidget(undoButton);
    buttons->addStretch();
    for (QPushButton* end : {importButton, cancelButton, m_closeButton})
        buttons->addWidget(end);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(1000, 600);

    // Wraps a handler so that a click runs it inside the application's guarded(); the handlers of
    // the job's signals are connected without it.
    const auto guarded = [this](void (ImportDialog::*handler)()) {
        return [this, handler] { m_app.guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(importButton, &QPushButton::clicked, this, guarded(&ImportDialog::showRunning));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&ImportDialog::cancelRun));
    connect(saveReportButton, &QPushButton::clicked, this, guarded(&ImportDialog::saveReport));
    connect(undoButton, &QPushButton::clicked, this, guarded(&ImportDialog::showUndoing));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    // enter() leaves this button's enabled state alone, so the page's signal decides it.
    connect(m_planPage, &ImportPlanPage::writesChanged, importButton, &QPushButton::setEnabled);
}

void ImportDialog::connectJob() {
    connect(m_job, &ImportJob::scanProgress, this, [this](std::size_t done, std::size_t total) {
        m_progress->showCount(done, total,
                              QStringLiteral("Lendo os arquivos: %1 de %2").arg(done).arg(total));
    });
    connect(m_job, &ImportJob::matchingStarted, this,
            [this] { m_progress->showText(QStringLiteral("Procurando os produtos...")); });
    connect(m_job, &ImportJob::barcodeProgress, this, [this](std::size_t done, std::size_t total) {
        m_progress->showCount(done, total, QString::fromStdString(import::barcodeProgressText(done, total)));
    });
    connect(m_job, &ImportJob::planned, this, &ImportDialog::showPreview);
    connect(m_job, &ImportJob::runProgress, m_progress, &ImportProgressPanel::showRunProgress);
    connect(m_job, &ImportJob::ran, this, &ImportDialog::showReport);
    connect(m_job, &ImportJob::undone, this, &ImportDialog::showUndone);
    connect(m_job, &ImportJob::undoFailed, this, &ImportDialog::showUndoFailure);
    connect(m_job, &ImportJob::failed, this, &ImportDialog::showFailure);
}

bool ImportDialog::isBusy() const noexcept {
    return m_stage == Stage::Scanning || m_stage == Stage::Running || m_stage == Stage::Undoing;
}

void ImportDialog::enter(Stage stage, QWidget* page, std::initializer_list<QPushButton*> offered) {
    m_stage = stage;
    m_pages->setVisible(page != nullptr);
    if (page)
        m_pages->setCurrentWidget(page);
    // The offered buttons show before the others hide, so that the focus of a button that goes passes on to
    // one that stays.
    for (QPushButton* choice : offered)
        choice->show();
    for (QPushButton* choice : {importButton, cancelButton, saveReportButton, undoButton, m_closeButton})
        if (std::ranges::find(offered, choice) == offered.end())
            choice->hide();
    // A stage's buttons start enabled, but for undo, which only a run whose report was kept offers, once.
    for (QPushButton* choice : {cancelButton, saveReportButton, m_closeButton})
        choice->setEnabled(true);
    // The plan can be changed in the preview alone: the run takes a copy of it, and the report
    // pairs the page's plan with the results, so later changes would make the two disagree.
    m_planPage->setChangeable(stage == Stage::Preview);
}

void ImportDialog::showScanning() {
    enter(Stage::Scanning, nullptr, {cancelButton});
    m_progress->showBusy(QStringLiteral("Lendo os arquivos..."));
}

void ImportDialog::showPreview(const import::Plan& plan) {
    m_planPage->showPlan(plan);
    m_progress->showDone(QStringLiteral("%1 arquivos lidos. Escolha o que importar; nada é gravado antes de "
                                        "\"Importar\".")
                             .arg(plan.rows.size()));
    enter(Stage::Preview, m_planPage, {importButton, cancelButton});
}

void ImportDialog::showRunning() {
    // A click that comes after the stage has moved on must not start a second run.
    if (m_stage != Stage::Preview)
        return;
    // A run folder of its own keeps the report and the replaced pictures, so that the run can be undone.
    const import::ReportPlace place =
        import::makeRunFolder(import::importRunsFolder(), std::chrono::system_clock::now());
    // Kept for the undo, which reads this file, and for the name saveReport() suggests. If making
    // the folder raises, the dialog is still in the preview with nothing started.
    m_reportFile = place.reportFile;
    m_progress->showRunStarting(QStringLiteral("Importando..."));
    enter(Stage::Running, m_planPage, {cancelButton});
    m_job->run(m_planPage->plan(), place);
}

// In a preview, "Cancelar" closes without writing anything; in a run, it stops after the file under way.
void ImportDialog::cancelRun() {
    // While scanning, the button closes too; done() then stops the scan and waits for it.
    if (m_stage != Stage::Running) {
        close();
        return;
    }
    m_job->requestStop();
    // The stage stays Running until the job reports back, so the button is disabled to take the
    // request once.
    cancelButton->setEnabled(false);
    m_progress->showText(QStringLiteral("Cancelando: a importação para depois do arquivo em andamento..."));
}

void ImportDialog::showReport(const import::RunResult& result, const QString& reportError) {
    // Kept for saveReport(), which writes the run's results even after an undo, as showUndone()
    // leaves them alone.
    m_result = result;
    const import::Plan& plan = m_planPage->plan();
    m_reportPage->showResults(runResultLines(plan, result),
                              QString::fromStdString(import::summaryText(import::summarize(plan, result))));
    m_reportPage->showNotice(runNotice(result, reportError, m_reportFile));
    m_progress->showDone(QStringLiteral("Importação concluída. Relatório: ") +
                         QFile::decodeName(m_reportFile.c_str()));
    // The undo works from the report file, so an error in writing it leaves the button shown but
    // disabled.
    undoButton->setEnabled(reportError.isEmpty());
    enter(Stage::Report, m_reportPage, {saveReportButton, undoButton, m_closeButton});
    // Sent for every run that returns a result, without looking at how much it wrote.
    emit catalogueChanged();
}

void ImportDialog::saveReport() {
    if (!m_result)
        return;
    // The name comes from the run's folder: a report at runs/r1/report.csv suggests
    // relatorio-importacao-r1.csv in the home folder.
    const QString suggested =
        QDir::home().filePath(QStringLiteral("relatorio-importacao-%1.csv")
                                  .arg(QFile::decodeName(m_reportFile.parent_path().filename().c_str())));
    const std::optional<QString> chosen = m_app.dialogs().saveImportReport(suggested);
    if (!chosen)
        return;
    import::writeReportCsv(QFile::encodeName(*chosen).toStdString(), m_planPage->plan(), *m_result);
}

void ImportDialog::showUndoing() {
    // The undo button stays enabled while an undo lasts, so this check is what stops a second one.
    if (m_stage != Stage::Report)
        return;
    m_progress->showBusy(QStringLiteral("Desfazendo a importação..."));
    enter(Stage::Undoing, m_reportPage, {saveReportButton, undoButton, m_closeButton});
    // enter() enables both, so they are disabled after it; disabled rather than hidden, they keep
    // their places.
    saveReportButton->setEnabled(false);
    m_closeButton->setEnabled(false);
    m_job->undo(m_reportFile);
}

void ImportDialog::showUndone(const std::vector<import::UndoResult>& undone) {
    m_reportPage->showResults(undoResultLines(undone), undoSummary(undone));
    m_reportPage->showNotice(QString::fromStdString(import::laterImportAdvice(undone)));
    m_progress->showDone(QStringLiteral("Importação desfeita."));
    // A finished undo cannot be asked for again. enter() does not touch this button's enabled
    // state, so it stays off in the stage that follows.
    undoButton->setEnabled(false);
    enter(Stage::Undone, m_reportPage, {saveReportButton, undoButton, m_closeButton});
    emit catalogueChanged();
}

void ImportDialog::showUndoFailure(const QString& error) {
    m_reportPage->showNotice(QStringLiteral("A importação não pôde ser desfeita: ") + error);
    m_progress->showDone({});
    // Back to Report, the only stage showUndoing() accepts, with the undo button still enabled, so
    // the undo can be tried again.
    enter(Stage::Report, m_reportPage, {saveReportButton, undoButton, m_closeButton});
}

void ImportDialog::showFailure(const QString& message) {
    m_progress->showFailure(message);
    // Reached from a failed plan or a failed run; with no page shown, closing is the one choice
    // left.
    enter(Stage::Failed, nullptr, {m_closeButton});
}

// Closing stops a scan, or a run at once with its report written, or lets an undo end, before the dialog
// goes.
void ImportDialog::done(int result) {
    // Must come before QDialog::done(): closing deletes the dialog (WA_DeleteOnClose), and the job
    // with it. The window's thread blocks here until the worker ends.
    m_job->stopAndWait();
    QDialog::done(result);
}

} // namespace quelmora::ui
