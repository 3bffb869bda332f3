/*
 * Counts the skipped products by the later import's report that explains them and writes one line
 * of advice for each report.
 */
#include "import/UndoSummary.h"

#include <map>

namespace quelmora::import {

std::string laterImportAdvice(const std::vector<UndoResult>& results) {
    // Keyed by path, so the lines come out in path order, not in the order of the results.
    std::map<std::filesystem::path, std::size_t> skippedBy;
    for (const UndoResult& result : results)
        if (!result.laterReport.empty())
            ++skippedBy[result.laterReport];
    std::string advice;
    for (const auto& [report, count] : skippedBy)
        advice +=
            (advice.empty() ? "" : "\n") +
            (count == 1 ? std::string("1 produto ficou") : std::to_string(count) + " produtos ficaram") +
            " com a imagem de uma importação posterior: desfaça primeiro a do relatório " + report.string() +
            " e depois desfaça esta de novo";
    return advice;
}

} // namespace quelmora::import
