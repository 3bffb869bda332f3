/*
 * Turns plans, run results and undo results into the texts the import pages show. The functions
 * keep no state and only read what they are given, so they can be called again whenever a choice
 * changes. Counts by status feed both the filter's entries and the counts line, and planWrites
 * supplies the figures for what would be written.
 */
#include "ui/import/ImportTableText.h"

#include "import/ImportReport.h"
#include "import/ReportText.h"
#include "ui/import/ImportText.h"

#include <QFile>
#include <QStringList>

namespace quelmora::ui {
namespace {

QString statusText(std::size_t status) {
    return importText(import::reportText(static_cast<import::RowStatus>(status)));
}

// A row without a single product gives an empty cell.
QString codeText(const import::ProductKeys* product) {
    return product ? QString::number(product->code) : QString();
}

} // namespace

std::vector<StatusChoice> statusChoices(const import::Plan& plan) {
    // -1 stands for all rows and cannot clash with a status, since those are indexes from 0 up.
    // With three rows, two of status 0 and one of status 2, the entries carry -1, 0 and 2.
    std::vector<StatusChoice> choices{{QStringLiteral("Todas as situações (%1)").arg(plan.rows.size()), -1}};
    const auto counts = import::countByStatus(plan);
    for (std::size_t status = 0; status < counts.size(); ++status)
        if (counts[status] > 0)
            choices.push_back({QStringLiteral("%1 (%2)").arg(statusText(status)).arg(counts[status]),
                               static_cast<int>(status)});
    return choices;
}

PlanWrites planWrites(const import::Plan& plan) {
    PlanWrites writes;
    for (const import::PlanRow& row : plan.rows) {
        // Asking the plan for the action makes the totals follow the ticks and the replace
        // choices, not just the statuses.
        const import::Action action = plan.actionOf(row);
        writes.stores += action == import::Action::Store ? 1 : 0;
        writes.replaces += action == import::Action::Replace ? 1 : 0;
    }
    return writes;
}

QString planCountsText(const import::Plan& plan) {
    const auto counts = import::countByStatus(plan);
    QStringList parts;
    for (std::size_t status = 0; status < counts.size(); ++status)
        if (counts[status] > 0)
            parts << QStringLiteral("%1: %2").arg(statusText(status)).arg(counts[status]);
    const PlanWrites writes = planWrites(plan);
    return parts.join(QStringLiteral(" · ")) +
           QStringLiteral("\nA gravar: %1 · a substituir: %2").arg(writes.stores).arg(writes.replaces);
}

std::vector<ResultLine> runResultLines(const import::Plan& plan, const import::RunResult& result) {
    std::vector<ResultLine> lines;
    lines.reserve(plan.rows.size());
    // Rows and results are paired by position, so both must be in the plan's order. The loop ends
    // at the shorter list: 10 rows with 7 results give 7 lines.
    for (std::size_t index = 0; index < plan.rows.size() && index < result.files.size(); ++index) {
        const import::PlanRow& row = plan.rows[index];
        const import::FileResult& file = result.files[index];
        // A file left alone on purpose says why: its status, and whether it was unticked.
        QString message = QString::fromStdString(file.message);
        const import::Action action = plan.actionOf(row);
        // A message from the run itself takes precedence. Otherwise a row with no action or a
        // skipped one shows its status, and the word for unticked is added only when it was
        // skipped with its tick off.
        if (message.isEmpty() && (action == import::Action::None || action == import::Action::Skip))
            message =
                importText(import::reportText(row.status)) +
                (action == import::Action::Skip && !row.ticked ? QStringLiteral(", desmarcado") : QString());
        lines.push_back({shownFileName(row.file.path), codeText(plan.productOf(row)),
                         importText(import::reportText(file.outcome)), message});
    }
    return lines;
}

QString runNotice(const import::RunResult& result, const QString& reportError,
                  const std::filesystem::path& reportFile) {
    QStringList notices;
    // A stop message outranks the cancelled flag, so a run with both gives a single line about its
    // ending.
    if (!result.stopMessage.empty())
        notices << QString::fromStdString(result.stopMessage); // it says that the run stopped, and why
    else if (result.cancelled)
        notices << QStringLiteral("Importação cancelada: os arquivos que faltavam não foram gravados.");
    // Independent of how the run ended, so it can add a second line. Both values go into one arg
    // call, so a percent sign followed by a digit in the path is not taken for a placeholder.
    if (!reportError.isEmpty())
        notices << QStringLiteral("O relatório não pôde ser gravado (%1): %2")
                       .arg(QFile::decodeName(reportFile.c_str()), reportError);
    // With nothing to tell this is an empty text, which makes showNotice hide its label.
    return notices.join(u'\n');
}

std::vector<ResultLine> undoResultLines(const std::vector<import::UndoResult>& undone) {
    std::vector<ResultLine> lines;
    lines.reserve(undone.size());
    for (const import::UndoResult& result : undone)
        lines.push_back({shownFileName(result.file), QString::number(result.code),
                         importText(import::reportText(result.outcome)),
                         QString::fromStdString(result.message)});
    return lines;
}

QString undoSummary(const std::vector<import::UndoResult>& undone) {
    // The labels must stay in the order of the outcome's values, since each outcome is used as an
    // index. Outcomes 0, 0 and 2 give "restaurados: 2 · ignorados: 1".
    constexpr std::array<const char*, 4> counted{"restaurados", "removidos", "ignorados", "com falha"};
    std::array<int, 4> counts{};
    // at() throws for an outcome beyond the four labels instead of counting outside the array.
    for (const import::UndoResult& result : undone)
        ++counts.at(static_cast<std::size_t>(result.outcome));
    QStringList parts;
    for (std::size_t outcome = 0; outcome < counts.size(); ++outcome)
        if (counts[outcome] > 0)
            parts << QStringLiteral("%1: %2").arg(QString::fromUtf8(counted[outcome])).arg(counts[outcome]);
    // Outcomes with a count of zero are left out, so the list of parts is empty only when there
    // were no results.
    return QStringLiteral("Importação desfeita: ") +
           (parts.isEmpty() ? QStringLiteral("nada a desfazer") : parts.join(QStringLiteral(" · ")));
}

} // namespace quelmora::ui
