/*
 * Undoes an import from its report and tells, product by product, what came of it. The report is
 * checked before the server is contacted, so a wrong path fails without a connection. The results
 * then feed the printed lines, the totals, the advice on later imports and the exit code.
 */
#include "cli/UndoCommand.h"

#include "catalog/DatabaseError.h"
#include "cli/ServerConnection.h"
#include "import/ReportText.h"
#include "import/UndoImport.h"
#include "import/UndoSummary.h"

#include <array>
#include <fstream>
#include <string>

namespace quelmora::cli {
namespace {

using import::UndoOutcome;

std::string resultLine(const import::UndoResult& result) {
    std::string line = std::to_string(result.code) + "  " + result.file + ": " +
                       std::string(import::reportText(result.outcome));
    if (!result.message.empty())
        line += " (" + result.message + ")";
    return line;
}

std::string summaryLine(const std::vector<import::UndoResult>& results) {
    // Indexed by the outcome's numeric value, so UndoOutcome has to stay within 0 to 3; a further
    // outcome needs a larger array and a place in the list below.
    std::array<std::size_t, 4> counts{};
    for (const auto& result : results)
        ++counts[static_cast<std::size_t>(result.outcome)];
    std::string line;
    for (UndoOutcome outcome :
         {UndoOutcome::Restored, UndoOutcome::Removed, UndoOutcome::Skipped, UndoOutcome::Failed})
        line += (line.empty() ? "" : ", ") + std::string(import::reportText(outcome)) + ": " +
                std::to_string(counts[static_cast<std::size_t>(outcome)]);
    return line;
}

} // namespace

ExitCode runUndoCommand(const UndoArguments& arguments, const config::ServerFilePlaces& serverFile,
                        const Console& console) {
    // The directory test is separate because opening a directory for reading can succeed on some
    // systems.
    if (!std::ifstream(arguments.report).is_open() || std::filesystem::is_directory(arguments.report)) {
        printLine(console.err, "Relatório não encontrado ou ilegível: " + arguments.report.string());
        return ExitCode::BadArguments;
    }
    const auto connection = connectAsTheWindow(serverFile, console.err);
    if (!connection)
        return ExitCode::CannotConnect;

    std::vector<import::UndoResult> results;
    try {
        // A database failure has its own handler ahead of the general one, so that it is not
        // blamed on the report: it ends as Incomplete, while other standard exceptions end as
        // BadArguments.
        results = import::undoImport(*connection, arguments.report);
    } catch (const catalog::DatabaseError& e) {
        printLine(console.err, "Sem conexão com " + connection->server() + ": " + e.what());
        return ExitCode::Incomplete;
    } catch (const std::exception& e) {
        printLine(console.err, "Relatório ilegível: " + arguments.report.string() + ": " + e.what());
        return ExitCode::BadArguments;
    }
    // One skipped or failed product is enough to turn this false: three restored and one skipped
    // give Incomplete. With no results it stays true, and the command ends as Done.
    bool everyProductBack = true;
    for (const auto& result : results) {
        printLine(console.out, resultLine(result));
        everyProductBack = everyProductBack && (result.outcome == UndoOutcome::Restored ||
                                                result.outcome == UndoOutcome::Removed);
    }
    printLine(console.out, summaryLine(results));
    if (const std::string advice = import::laterImportAdvice(results); !advice.empty())
        printLine(console.out, advice);
    return everyProductBack ? ExitCode::Done : ExitCode::Incomplete;
}

} // namespace quelmora::cli
