#pragma once

#include "import/ImportRun.h"
#include "import/Plan.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::import {

// The counts the report opens with.
struct ReportSummary {
    std::size_t stored = 0;   // Stored
    std::size_t replaced = 0; // Replaced
    std::size_t skipped = 0;  // not written on purpose: Skip or None, or Skipped just before writing
    std::size_t failed = 0;   // Failed or Unknown
    std::size_t notDone = 0;  // to be written, but the run ended first
};

ReportSummary summarize(const Plan& plan, const RunResult& result);

// The summary in one line of Brazilian Portuguese: "12 gravadas, 3 substituídas, 40 ignoradas, 1 com falha".
std::string summaryText(const ReportSummary& summary);

// The report as CSV: UTF-8, a header row, one line per file of the plan, with what undo needs to put the
// catalogue back. The window's "Salvar relatório" and the command line write this same text.
std::string reportCsv(const Plan& plan, const RunResult& result);

// Writes reportCsv to `file`, replacing it. Throws std::system_error when it cannot be written.
void writeReportCsv(const std::filesystem::path& file, const Plan& plan, const RunResult& result);

} // namespace quelmora::import
