#pragma once

#include "import/ImportRun.h"
#include "import/Plan.h"
#include "import/UndoImport.h"

#include <QString>
#include <array>
#include <filesystem>
#include <vector>

namespace quelmora::ui {

// One line of the results table: the file, the product, what became of it and why.
using ResultLine = std::array<QString, 4>;

// A choice of the preview's status filter: its text with its count, and the status as an int (-1: all).
struct StatusChoice {
    QString text;
    int status;
};

// "Todas as situações (8)", then each status found with its count ("pronto (3)"), in the statuses' order.
std::vector<StatusChoice> statusChoices(const import::Plan& plan);

// What "Importar" would write: the pictures stored in products without one, and those replaced.
struct PlanWrites {
    std::size_t stores = 0;
    std::size_t replaces = 0;
};
PlanWrites planWrites(const import::Plan& plan);

// "pronto: 3 · duplicado: 1", then "A gravar: 3 · a substituir: 0" on a line of its own.
QString planCountsText(const import::Plan& plan);

// The run's result of each file of `plan`; a file left alone on purpose says why.
std::vector<ResultLine> runResultLines(const import::Plan& plan, const import::RunResult& result);

// What the run's end tells beside its summary: that it stopped and why, or was cancelled, and a report that
// could not be written to `reportFile`; empty for a run that ended whole and kept its report.
QString runNotice(const import::RunResult& result, const QString& reportError,
                  const std::filesystem::path& reportFile);

// The undo's result of each product.
std::vector<ResultLine> undoResultLines(const std::vector<import::UndoResult>& undone);

// "Importação desfeita: restaurados: 1 · removidos: 3", counting only the outcomes that occurred.
QString undoSummary(const std::vector<import::UndoResult>& undone);

} // namespace quelmora::ui
