/*
 * Takes an import of images through its stages: reading the files, a preview of the plan, the run,
 * its report and its undo. setStage decides what is visible in each. The slow work runs in
 * m_worker on copies of what it needs, and its progress and results are queued to the GUI thread,
 * where showPlan, showReport, showUndo or fail takes over. m_plan is filled by showPlan and must
 * stay unchanged from startRun on, since showReport and saveReport read it again beside the
 * results; m_reportFile leads startUndo back to the run.
 */
#include "ui/ImportDialog.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "import/ImportReport.h"
#include "import/ProgressText.h"
#include "import/ReportPlace.h"
#include "import/ReportText.h"
#include "ui/ImportActionDelegate.h"
#include "ui/ImportPlanModel.h"
#include "ui/ImportStatusFilter.h"
#include "ui/ImportText.h"
#include "ui/ImportThumbnails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <chrono>
#include <exception>
#include <memory>

namespace quelmora::ui {
namespace {

constexpr QSize thumbnailSize(64, 48);
constexpr std::chrono::milliseconds scanProgressEvery(50);
const QColor warningColour(0x80, 0, 0);

QLabel* warningLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, warningColour);
    label->setPalette(colours);
    label->setWordWrap(true);
    return label;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, and Enter pressed in another control could click
    // one of them, even the one that starts the import.
    pushButton->setAutoDefault(false);
    return pushButton;
}

// One line of the results table: the file, the product, what became of it and why.
using ResultLine = std::array<QString, 4>;

void showLines(QTableWidget* table, const std::vector<ResultLine>& lines) {
    // Removes the old cells but keeps the column headings. The table owns the new items, and as it
    // is not sorted, a row keeps its place while its cells are filled.
    table->clearContents();
    table->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            table->setItem(
                row, column,
                new QTableWidgetItem(lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
}

// A row without a product has a null pointer here and shows an empty cell.
QString codeText(const import::ProductKeys* product) {
    return product ? QString::number(product->code) : QString();
}

// "Importação desfeita: restaurados: 1 · removidos: 3", counting only the outcomes that occurred.
QString undoSummary(const std::vector<import::UndoResult>& undone) {
    // Indexed by the number of the outcome, so the words must stay in the order of that
    // enumeration; at() throws for an outcome beyond the fourth. Counts of 2, 0, 0 and 1 give
    // "restaurados: 2 · com falha: 1".
    constexpr std::array<const char*, 4> counted{"restaurados", "removidos", "ignorados", "com falha"};
    std::array<int, 4> counts{};
    for (const import::UndoResult& result : undone)
        ++counts.at(static_cast<std::size_t>(result.outcome));
    QStringList parts;
    for (std::size_t outcome = 0; outcome < counts.size(); ++outcome)
        if (counts[outcome] > 0)
            parts << QStringLiteral("%1: %2").arg(QString::fromUtf8(counted[outcome])).arg(counts[outcome]);
    return QStringLiteral("Importação desfeita: ") +
           (parts.isEmpty() ? QStringLiteral("nada a desfazer") : parts.join(QStringLiteral(" · ")));
}

} // namespace

// The order matters: buildControls connects m_filter and m_thumbnails, setStage shows and hides
// the controls it made, and startScan comes last because its worker soon queues calls that write
// to them.
ImportDialog::ImportDialog(QWidget* parent, app::Application& application,
                           catalog::ConnectionSettings settings, barcode::BarcodeSearch barcodeSearch,
                           const QString& origin, Scan scan)
    : QDialog(parent)
    , m_app(application)
    , m_settings(std::move(settings))
    , m_barcodeSearch(std::move(barcodeSearch))
    , m_thumbnails(new ImportThumbnails(thumbnailSize, this))
    , m_filter(new ImportStatusFilter(this)) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importar Imagens - ") + origin);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    setStage(Stage::Scanning);
    startScan(std::move(scan));
}

ImportDialog::~ImportDialog() {
    // The worker's functions hold `this`, so its thread must have ended before a member is
    // destroyed. Calls it has queued but that have not run yet are dropped by Qt together with the
    // dialog that was to receive them.
    m_worker.stopAndWait();
    // The plan goes with the dialog's members, before the children that show it: nothing reads it meanwhile.
    m_filter->setSourceModel(nullptr);
}

void ImportDialog::buildControls() {
    stageText = new QLabel(this);
    stageText->setWordWrap(true);
    progressBar = new QProgressBar(this);
    progressLine = new QLabel(this);

    statusFilter = new QComboBox(this);
    statusFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    replaceExisting = new QCheckBox(QStringLiteral("Substituir as imagens existentes"), this);
    statusCounts = new QLabel(this);
    statusCounts->setWordWrap(true);
    planView = new QTableView(this);
    planView->setModel(m_filter);
    planView->setItemDelegateForColumn(ImportPlanModel::Action, new ImportActionDelegate(planView));
    planView->setIconSize(thumbnailSize);
    planView->verticalHeader()->hide();
    // A row is 48 + 4 = 52 pixels high, enough for a thumbnail with a little space around it.
    planView->verticalHeader()->setDefaultSectionSize(thumbnailSize.height() + 4);
    planView->setSelectionBehavior(QAbstractItemView::SelectRows);
    planView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Switching sorting on sorts at once by the column the indicator shows. With no column shown,
    // the rows keep the plan's order until a heading is clicked.
    planView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    planView->setSortingEnabled(true);
    planView->horizontalHeader()->setStretchLastSection(true);
    // A thumbnail asked for by a row scrolled away is not decoded.
    connect(planView->verticalScrollBar(), &QScrollBar::valueChanged, m_thumbnails,
            &ImportThumbnails::dropWaiting);
    // Sorting puts other rows in view without the scroll bar having to move, so it drops the
    // waiting thumbnails as well.
    connect(m_filter, &QAbstractItemModel::layoutChanged, m_thumbnails, &ImportThumbnails::dropWaiting);

    summary = new QLabel(this);
    summary->setWordWrap(true);
    stopNotice = warningLabel(this);
    results = new QTableWidget(0, 4, this);
    results->setHorizontalHeaderLabels({QStringLiteral("arquivo"), QStringLiteral("código"),
                                        QStringLiteral("resultado"), QStringLiteral("mensagem")});
    results->verticalHeader()->hide();
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->horizontalHeader()->setStretchLastSection(true);
    results->verticalHeader()->setDefaultSectionSize(results->fontMetrics().height() + 6);
    results->setColumnWidth(0, 230);
    results->setColumnWidth(2, 150);

    importButton = button(QStringLiteral("Importar"), "importButton", this);
    cancelButton = button(QStringLiteral("Cancelar"), "cancelButton", this);
    saveReportButton = button(QStringLiteral("Salvar relatório"), "saveReportButton", this);
    undoButton = button(QStringLiteral("Desfazer importação"), "undoButton", this);
    closeButton = button(QStringLiteral("Fechar"), "closeButton", this);

    // One widget holds the whole line of choices, so that setStage hides the "Mostrar:" label
    // along with the controls beside it.
    m_choices = new QWidget(this);
    auto* choices = new QHBoxLayout(m_choices);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("Mostrar:"), m_choices));
    choices->addWidget(statusFilter);
    choices->addSpacing(16);
    choices->addWidget(replaceExisting);
    choices->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveReportButton);
    buttons->addWidget(undoButton);
    buttons->addStretch();
    for (QPushButton* end : {importButton, cancelButton, closeButton})
        buttons->addWidget(end);
    auto* page = new QVBoxLayout(this);
    for (QWidget* top : {static_cast<QWidget*>(stageText), static_cast<QWidget*>(progressBar),
                         static_cast<QWidget*>(progressLine)})
        page->addWidget(top);
    page->addWidget(m_choices);
    page->addWidget(statusCounts);
    // The plan and the results both ask for the spare height, but no stage shows the two together,
    // so the visible one gets it all.
    page->addWidget(planView, 1);
    page->addWidget(summary);
    page->addWidget(stopNotice);
    page->addWidget(results, 1);
    page->addLayout(buttons);
    resize(1000, 600);

    // Makes a slot of a member function, run through m_app.guarded. The pointer is captured by
    // value because the slot is called long after buildControls has returned.
    const auto guarded = [this](void (ImportDialog::*handler)()) {
        return [this, handler] { m_app.guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(importButton, &QPushButton::clicked, this, guarded(&ImportDialog::startRun));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&ImportDialog::cancelRun));
    connect(saveReportButton, &QPushButton::clicked, this, guarded(&ImportDialog::saveReport));
    connect(undoButton, &QPushButton::clicked, this, guarded(&ImportDialog::startUndo));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(statusFilter, &QComboBox::currentIndexChanged, this, &ImportDialog::filterByStatus);
    // There is no model until showPlan has made one, hence the test.
    connect(replaceExisting, &QCheckBox::toggled, this, [this](bool replace) {
        if (m_model)
            m_model->setReplaceExisting(replace);
    });
}

// These are the stages that wait for a job of m_worker; in the others the next step is the user's.
bool ImportDialog::isBusy() const noexcept {
    return m_stage == Stage::Scanning || m_stage == Stage::Running || m_stage == Stage::Undoing;
}

// Each stage shows what it needs and hides the rest.
void ImportDialog::setStage(Stage stage) {
    m_stage = stage;
    const bool preview = stage == Stage::Preview;
    const bool ended = stage == Stage::Report || stage == Stage::Undoing || stage == Stage::Undone;
    progressBar->setVisible(stage == Stage::Scanning || stage == Stage::Running || stage == Stage::Undoing);
    progressLine->setVisible(stage == Stage::Running);
    for (QWidget* choice : {static_cast<QWidget*>(statusFilter), static_cast<QWidget*>(replaceExisting)})
        choice->setEnabled(preview);
    for (QWidget* planPart :
         {m_choices, static_cast<QWidget*>(statusCounts), static_cast<QWidget*>(planView)})
        planPart->setVisible(preview || stage == Stage::Running);
    for (QWidget* reportPart : {static_cast<QWidget*>(summary), static_cast<QWidget*>(results),
                                static_cast<QWidget*>(saveReportButton), static_cast<QWidget*>(undoButton)})
        reportPart->setVisible(ended);
    // The label's own text decides, so showReport and showUndo write or clear the notice before
    // they call setStage.
    stopNotice->setVisible(ended && !stopNotice->text().isEmpty());
    importButton->setVisible(preview);
    cancelButton->setVisible(stage == Stage::Scanning || preview || stage == Stage::Running);
    // cancelRun disables the button while a run is stopping; the next change of stage enables it
    // again.
    cancelButton->setEnabled(true);
    closeButton->setVisible(ended || stage == Stage::Failed);
    // During an undo the report can't be saved and "Fechar" is disabled. Closing the window in
    // another way still goes through done(), which waits for the undo to end.
    closeButton->setEnabled(stage != Stage::Undoing);
    saveReportButton->setEnabled(stage != Stage::Undoing);
    // The model is missing while scanning, and also after a scan that failed. Changes are allowed
    // in the preview alone, because showReport works out each row's action from m_plan again, and
    // it must match the copy the run was given.
    if (m_model)
        m_model->setChangeable(preview);
}

// Queues the call to the dialog's event loop and returns without waiting. Calls from the worker
// run in the order they were queued, so a progress figure can't arrive after the result that
// follows it. The call outlives the worker's function, so it must own what it uses, not refer to
// locals.
template <typename Call> void ImportDialog::onGuiThread(Call call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// Gives a progress function that the worker can call for every file without flooding the event
// loop. The time of the last update lives in the closure, so scanning and barcode reading are
// limited separately.
std::function<void(std::size_t, std::size_t)>
ImportDialog::progressShownBy(void (ImportDialog::*showFigures)(std::size_t, std::size_t)) {
    return [this, showFigures, shown = std::chrono::steady_clock::time_point()](std::size_t done,
                                                                                std::size_t total) mutable {
        const auto now = std::chrono::steady_clock::now();
        // The last report passes whatever the time, so that the bar ends full. Otherwise, of
        // reports at 0, 20, 40 and 60 ms, if the first is shown, the next one shown is that at 60.
        if (done != total && now - shown < scanProgressEvery)
            return;
        shown = now;
        onGuiThread([this, showFigures, done, total] { (this->*showFigures)(done, total); });
    };
}

void ImportDialog::startScan(Scan scan) {
    stageText->setText(QStringLiteral("Lendo os arquivos..."));
    // A range of 0 to 0 makes the bar show activity without a figure, until the first progress
    // report brings the total.
    progressBar->setRange(0, 0);
    m_worker.start([this, scan = std::move(scan), settings = m_settings,
                    search = m_barcodeSearch](const std::stop_token& stop) {
        import::ScanOptions options;
        options.cancel = stop;
        options.progress = progressShownBy(&ImportDialog::showScanProgress);
        try {
            import::ScanResult scanned = scan(options);
            // A scan is cancelled by closing the dialog, so there is nobody left to show a plan
            // to; the same holds for the stop request tested below.
            if (scanned.cancelled)
                return;
            onGuiThread([this] { stageText->setText(QStringLiteral("Procurando os produtos...")); });
            // Opened on the worker's thread and only after the files are read, so that no
            // connection stays idle during a long scan.
            catalog::Connection connection(settings);
            const import::PhotoReading photos{&search, progressShownBy(&ImportDialog::showBarcodeProgress),
                                              stop};
            // Shared, because the queued call below outlives this function; showPlan then moves
            // the plan out of it on the GUI thread.
            auto plan = std::make_shared<import::Plan>(
                import::makePlan(connection, std::move(scanned.entries), photos));
            if (stop.stop_requested())
                return;
            onGuiThread([this, plan] { showPlan(std::move(*plan)); });
        } catch (const std::exception& error) {
            // The text is copied now, as the exception is gone by the time the queued call runs.
            onGuiThread([this, message = QString::fromUtf8(error.what())] {
                fail(QStringLiteral("Não foi possível preparar a importação: ") + message);
            });
        }
    });
}

void ImportDialog::showBarcodeProgress(std::size_t done, std::size_t total) {
    progressBar->setRange(0, static_cast<int>(total));
    progressBar->setValue(static_cast<int>(done));
    stageText->setText(
        QStringLiteral("Procurando códigos de barras nas fotos: %1 de %2").arg(done).arg(total));
}

void ImportDialog::showScanProgress(std::size_t done, std::size_t total) {
    // QProgressBar counts in int, hence the casts. A total of 0 brings back the bar without
    // figures.
    progressBar->setRange(0, static_cast<int>(total));
    progressBar->setValue(static_cast<int>(done));
    stageText->setText(QStringLiteral("Lendo os arquivos: %1 de %2").arg(done).arg(total));
}

void ImportDialog::showPlan(import::Plan plan) {
    m_plan = std::move(plan);
    // Built after m_plan is filled, and given to m_filter before the widths are set: the view has
    // no columns to size until its model has some.
    m_model = new ImportPlanModel(m_plan, *m_thumbnails, this);
    m_filter->setSourceModel(m_model);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ImportDialog::showPlanCounts);
    // In the order of the model's columns, one width for each; the third is 64 + 8 = 72 pixels, to
    // fit a thumbnail.
    const std::array<int, ImportPlanModel::ColumnCount> widths{
        24, 170, thumbnailSize.width() + 8, 60, 220, 170, 130, 90};
    for (int column = 0; column < ImportPlanModel::ColumnCount; ++column)
        planView->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    // If this changes the box, its toggled signal hands the model the value the plan already has,
    // so the two agree.
    replaceExisting->setChecked(m_plan.replaceExisting);

    const auto counts = import::countByStatus(m_plan);
    // Filling the box changes its current entry, which would call filterByStatus while the list is
    // still incomplete.
    statusFilter->blockSignals(true);
    statusFilter->clear();
    // The data of an entry is the number of its status; -1 stands for no filter.
    statusFilter->addItem(QStringLiteral("Todas as situações (%1)").arg(m_plan.rows.size()), -1);
    for (std::size_t status = 0; status < counts.size(); ++status)
        if (counts[status] > 0)
            statusFilter->addItem(
                QStringLiteral("%1 (%2)")
                    .arg(importText(import::reportText(static_cast<import::RowStatus>(status))))
                    .arg(counts[status]),
                static_cast<int>(status));
    statusFilter->blockSignals(false);
    stageText->setText(QStringLiteral("%1 arquivos lidos. Escolha o que importar; nada é gravado antes de "
                                      "\"Importar\".")
                           .arg(m_plan.rows.size()));
    // Comes after m_model is set, since setStage is what lets the rows be changed.
    setStage(Stage::Preview);
    showPlanCounts();
}

// The counts of each status found, and what "Importar" will write.
void ImportDialog::showPlanCounts() {
    const auto counts = import::countByStatus(m_plan);
    QStringList parts;
    for (std::size_t status = 0; status < counts.size(); ++status)
        if (counts[status] > 0)
            parts << QStringLiteral("%1: %2")
                         .arg(importText(import::reportText(static_cast<import::RowStatus>(status))))
                         .arg(counts[status]);
    // The statuses say what was found, the actions what will be written, and these change with the
    // user's choices. With three rows to store, one to replace and two to skip, the line says 3
    // and 1 and the button is enabled; with nothing but skipped rows it is disabled.
    std::size_t stores = 0;
    std::size_t replaces = 0;
    for (const import::PlanRow& row : m_plan.rows) {
        const import::Action action = m_plan.actionOf(row);
        stores += action == import::Action::Store ? 1 : 0;
        replaces += action == import::Action::Replace ? 1 : 0;
    }
    statusCounts->setText(parts.join(QStringLiteral(" · ")) +
                          QStringLiteral("\nA gravar: %1 · a substituir: %2").arg(stores).arg(replaces));
    importButton->setEnabled(stores + replaces > 0);
}

void ImportDialog::filterByStatus() {
    // A negative number becomes nullopt, which shows all rows. With no current entry toInt() would
    // give 0, which is a real status, another reason why showPlan blocks the signals while it
    // fills the box.
    const int status = statusFilter->currentData().toInt();
    m_filter->showOnly(status < 0 ? std::nullopt : std::optional(static_cast<import::RowStatus>(status)));
}

void ImportDialog::startRun() {
    // A second click that arrives after the stage has changed must not start another run.
    if (m_stage != Stage::Preview)
        return;
    // A run folder of its own keeps the report and the replaced pictures, so that the run can be undone.
    const import::ReportPlace place =
        import::makeRunFolder(import::importRunsFolder(), std::chrono::system_clock::now());
    m_reportFile = place.reportFile;
    // The worker gets a copy of its own, so it does not share m_plan with the GUI thread, and the
    // pointer keeps it alive until the report has been written.
    auto plan = std::make_shared<const import::Plan>(m_plan);
    stageText->setText(QStringLiteral("Importando..."));
    // A range of 0 to 1 at value 0 shows an empty bar, where 0 to 0 would show it as busy.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressLine->clear();
    setStage(Stage::Running);
    m_worker.start([this, plan, place, settings = m_settings](std::stop_token stop) {
        const auto started = std::chrono::steady_clock::now();
        import::RunOptions options;
        options.keptFolder = place.keptFolder;
        options.cancel = std::move(stop);
        // Called on the worker's thread: the line is worded there, with the time since the start,
        // and only its display is queued. Unlike the scan's progress, these reports are not
        // thinned out.
        options.progress = [this, started](const import::RunProgress& progress) {
            const QString line = QString::fromStdString(
                import::progressText(progress, std::chrono::steady_clock::now() - started));
            onGuiThread([this, progress, line] { showRunProgress(progress, line); });
        };
        try {
            auto result = std::make_shared<import::RunResult>(import::runImport(settings, *plan, options));
            // Filled when the report can't be written. The import itself has ended by then, so its
            // results are shown along with this error, rather than replaced by the failure message
            // below.
            QString reportError;
            try {
                import::writeReportCsv(place.reportFile, *plan, *result);
            } catch (const std::exception& error) {
                reportError = QString::fromUtf8(error.what());
            }
            onGuiThread([this, result, reportError] { showReport(*result, reportError); });
        } catch (const std::exception& error) {
            onGuiThread([this, message = QString::fromUtf8(error.what())] {
                fail(QStringLiteral("A importação falhou: ") + message);
            });
        }
    });
}

void ImportDialog::showRunProgress(const import::RunProgress& progress, const QString& line) {
    progressBar->setRange(0, static_cast<int>(progress.filesTotal));
    progressBar->setValue(static_cast<int>(progress.filesDone));
    progressLine->setText(line);
}

// In a preview, "Cancelar" closes without writing anything; in a run, it stops after the file under way.
void ImportDialog::cancelRun() {
    if (m_stage != Stage::Running) {
        // While scanning or in the preview, closing is all that cancelling needs: done() stops the
        // worker.
        close();
        return;
    }
    // Only asks and does not wait, so the window keeps responding. The run then ends by itself and
    // showReport presents what was done up to there.
    m_worker.requestStop();
    cancelButton->setEnabled(false);
    stageText->setText(QStringLiteral("Cancelando: a importação para depois do arquivo em andamento..."));
}

void ImportDialog::showReport(const import::RunResult& result, const QString& reportError) {
    m_result = result;
    std::vector<ResultLine> lines;
    lines.reserve(m_plan.rows.size());
    // Row and result belong together by their position; the loop ends with the shorter of the two
    // lists.
    for (std::size_t index = 0; index < m_plan.rows.size() && index < result.files.size(); ++index) {
        const import::PlanRow& row = m_plan.rows[index];
        const import::FileResult& file = result.files[index];
        // A file left alone on purpose says why: its status, and whether it was unticked.
        QString message = QString::fromStdString(file.message);
        const import::Action action = m_plan.actionOf(row);
        // A message from the run takes precedence. Without one, a skipped row that was unticked
        // shows its status followed by ", desmarcado", and a row with no action shows the status
        // alone.
        if (message.isEmpty() && (action == import::Action::None || action == import::Action::Skip))
            message =
                importText(import::reportText(row.status)) +
                (action == import::Action::Skip && !row.ticked ? QStringLiteral(", desmarcado") : QString());
        lines.push_back({shownFileName(row.file.path), codeText(m_plan.productOf(row)),
                         importText(import::reportText(file.outcome)), message});
    }
    showLines(results, lines);
    summary->setText(QString::fromStdString(import::summaryText(import::summarize(m_plan, result))));
    QStringList notices;
    if (!result.stopMessage.empty())
        notices << QString::fromStdString(result.stopMessage); // it says that the run stopped, and why
    else if (result.cancelled)
        notices << QStringLiteral("Importação cancelada: os arquivos que faltavam não foram gravados.");
    if (!reportError.isEmpty())
        notices << QStringLiteral("O relatório não pôde ser gravado (%1): %2")
                       .arg(QFile::decodeName(m_reportFile.c_str()), reportError);
    stopNotice->setText(notices.join(u'\n'));
    stageText->setText(QStringLiteral("Importação concluída. Relatório: ") +
                       QFile::decodeName(m_reportFile.c_str()));
    // Undoing reads the run's report file, so without that file it is not offered.
    undoButton->setEnabled(reportError.isEmpty());
    setStage(Stage::Report);
    // Also sent after a cancelled or stopped run, since files before the stop may already have
    // been written.
    emit catalogueChanged();
}

void ImportDialog::saveReport() {
    // There is no result to save until showReport has stored one.
    if (!m_result)
        return;
    // The name of the run's folder becomes part of the file name: a report in a folder "abc"
    // suggests "relatorio-importacao-abc.csv" in the home folder.
    const QString suggested =
        QDir::home().filePath(QStringLiteral("relatorio-importacao-%1.csv")
                                  .arg(QFile::decodeName(m_reportFile.parent_path().filename().c_str())));
    // No value means that no file was chosen, and nothing is written. After an undo the saved
    // report still describes the import, as m_plan and m_result are left as they were.
    const std::optional<QString> chosen = m_app.dialogs().saveImportReport(suggested);
    if (!chosen)
        return;
    import::writeReportCsv(QFile::encodeName(*chosen).toStdString(), m_plan, *m_result);
}

void ImportDialog::startUndo() {
    // Keeps a further click during the undo, or after it, from starting another one.
    if (m_stage != Stage::Report)
        return;
    stageText->setText(QStringLiteral("Desfazendo a importação..."));
    progressBar->setRange(0, 0);
    setStage(Stage::Undoing);
    // The stop token goes unused: an undo that has begun runs to its end, and closing the dialog
    // waits for it.
    m_worker.start([this, reportFile = m_reportFile, settings = m_settings](const std::stop_token&) {
        try {
            catalog::Connection connection(settings);
            auto undone =
                std::make_shared<std::vector<import::UndoResult>>(import::undoImport(connection, reportFile));
            onGuiThread([this, undone] { showUndo(*undone, {}); });
        } catch (const std::exception& error) {
            onGuiThread([this, message = QString::fromUtf8(error.what())] { showUndo({}, message); });
        }
    });
}

void ImportDialog::showUndo(const std::vector<import::UndoResult>& undone, const QString& error) {
    // Back to the report stage after a failure: the import's lines are still in the table and the
    // undo button is still enabled, so the undo can be tried again.
    if (!error.isEmpty()) {
        stopNotice->setText(QStringLiteral("A importação não pôde ser desfeita: ") + error);
        stageText->clear();
        setStage(Stage::Report);
        return;
    }
    std::vector<ResultLine> lines;
    lines.reserve(undone.size());
    for (const import::UndoResult& result : undone)
        lines.push_back({shownFileName(result.file), QString::number(result.code),
                         importText(import::reportText(result.outcome)),
                         QString::fromStdString(result.message)});
    // The lines of the undo take the place of the import's in the same table.
    showLines(results, lines);
    summary->setText(undoSummary(undone));
    stopNotice->clear();
    stageText->setText(QStringLiteral("Importação desfeita."));
    // Once undone, the run is not offered for undoing again.
    undoButton->setEnabled(false);
    setStage(Stage::Undone);
    emit catalogueChanged();
}

// Ends the dialog's work: the failed stage leaves the message and "Fechar", and no other stage
// follows it, so the warning colour is not set back.
void ImportDialog::fail(const QString& message) {
    stageText->setText(message);
    QPalette colours = stageText->palette();
    colours.setColor(QPalette::WindowText, warningColour);
    stageText->setPalette(colours);
    setStage(Stage::Failed);
}

// Closing stops a scan or a run after the file under way, or lets an undo end, before the dialog goes.
void ImportDialog::done(int result) {
    // This blocks the GUI thread until the worker has ended. It can't deadlock on the worker's own
    // calls to this thread, because onGuiThread queues them and does not wait for them to run.
    m_worker.stopAndWait();
    QDialog::done(result);
}

} // namespace quelmora::ui
