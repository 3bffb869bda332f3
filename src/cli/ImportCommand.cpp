#include "cli/ImportCommand.h"

#include "barcode/BarcodeSearch.h"
#include "catalog/DatabaseError.h"
#include "cli/ProgressPrinter.h"
#include "cli/ServerConnection.h"
#include "import/ImportReport.h"
#include "import/ProgressText.h"
#include "import/ReportPlace.h"
#include "import/ReportText.h"
#include "import/Scan.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stop_token>
#include <string>
#include <variant>

namespace quelmora::cli {
namespace {

namespace fs = std::filesystem;
using import::Action;
using import::RunResult;

bool isWritten(Action action) {
    return action == Action::Store || action == Action::Replace;
}

std::size_t filesToWrite(const import::Plan& plan) {
    return static_cast<std::size_t>(
        std::count_if(plan.rows.begin(), plan.rows.end(),
                      [&plan](const auto& row) { return isWritten(plan.actionOf(row)); }));
}

void printPlan(const import::Plan& plan, const fs::path& folder, std::FILE* out) {
    printLine(out, std::to_string(plan.rows.size()) + " arquivos em " + folder.string() + ":");
    const auto counts = import::countByStatus(plan);
    for (std::size_t status = 0; status < counts.size(); ++status)
        if (counts[status] > 0)
            printLine(out, "  " + std::string(import::reportText(static_cast<import::RowStatus>(status))) +
                               ": " + std::to_string(counts[status]));
    std::array<std::size_t, 4> actions{};
    for (const auto& row : plan.rows)
        ++actions[static_cast<std::size_t>(plan.actionOf(row))];
    std::string line;
    for (Action action : {Action::Store, Action::Replace, Action::Skip, Action::None})
        line += (line.empty() ? "" : " · ") + std::string(import::reportText(action)) + ": " +
                std::to_string(actions[static_cast<std::size_t>(action)]);
    printLine(out, line);
}

// The report of a plan none of whose files were written.
RunResult nothingWritten(const import::Plan& plan) {
    RunResult result;
    result.files.resize(plan.rows.size());
    return result;
}

bool writeReport(const fs::path& file, const import::Plan& plan, const import::RunResult& result,
                 const Console& console) {
    // The writer's error names the file, or the key that signs the report, and the system's reason.
    try {
        import::writeReportCsv(file, plan, result);
        return true;
    } catch (const std::exception& e) {
        printLine(console.err, e.what());
        return false;
    }
}

std::optional<import::ReportPlace> reportPlaceOf(const ImportArguments& arguments, const ImportPlaces& places,
                                                 const Console& console) {
    if (arguments.report)
        return import::reportPlaceBeside(*arguments.report);
    try {
        return import::makeRunFolder(places.runs(), std::chrono::system_clock::now());
    } catch (const std::exception& e) {
        printLine(console.err, std::string("Não foi possível criar a pasta do relatório: ") + e.what());
        return std::nullopt;
    }
}

// Not on a terminal, the run's progress is a line every few seconds; the barcodes' is a line a second, as the
// planning is long and otherwise silent.
constexpr auto runProgressEvery = std::chrono::seconds(5);
constexpr auto barcodeProgressEvery = std::chrono::seconds(1);

// Nothing is written before the run, and the planning may be held up by the server or by the photos under way
// in the barcode reader: there, a stop at once ends the program without waiting for them.
[[noreturn]] void endBeforeAnyWrite(const Console& console) {
    printLine(console.err, "Interrompido antes de gravar qualquer imagem.");
    std::fflush(console.out);
    std::fflush(console.err);
    std::_Exit(exitStatus(ExitCode::Incomplete));
}

// Scans the folder and plans the import, showing how far the barcodes' search is; the exit code when either
// fails or is interrupted, having said why.
std::variant<import::Plan, ExitCode> scanAndPlan(const ImportArguments& arguments,
                                                 catalog::Connection& connection, const Console& console) {
    const std::stop_callback endAtOnce(console.stopNow, [&console] { endBeforeAnyWrite(console); });
    import::ScanResult scan;
    try {
        // The report names the files by their full paths, whatever folder the import was started in.
        scan = import::scanFolder(fs::absolute(arguments.folder), {arguments.recursive, {}, console.cancel});
    } catch (const fs::filesystem_error& e) {
        printLine(console.err, std::string("Não foi possível ler a pasta: ") + e.what());
        return ExitCode::BadArguments;
    }
    if (scan.cancelled) {
        printLine(console.err, "Interrompido antes de gravar qualquer imagem.");
        return ExitCode::Incomplete;
    }
    ProgressPrinter barcodes(console.out, console.outIsTerminal, barcodeProgressEvery);
    const auto showBarcodes = [&barcodes](std::size_t done, std::size_t total) {
        barcodes.show(import::barcodeProgressText(done, total), done, total);
    };
    try {
        const barcode::BarcodeSearch search;
        import::Plan plan =
            import::makePlan(connection, std::move(scan.entries),
                             {arguments.readBarcodes ? &search : nullptr, showBarcodes, console.cancel});
        barcodes.finish();
        return plan;
    } catch (const catalog::DatabaseError& e) {
        barcodes.finish();
        printLine(console.err, "Não foi possível ler o catálogo em " + connection.server() + ": " + e.what());
        return ExitCode::CannotConnect;
    }
}

} // namespace

bool everyFileWritten(const import::Plan& plan, const import::RunResult& result) {
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        if (!isWritten(plan.actionOf(plan.rows[i])))
            continue;
        const auto outcome =
            i < result.files.size() ? result.files[i].outcome : import::FileOutcome::NotWritten;
        if (outcome != import::FileOutcome::Stored && outcome != import::FileOutcome::Replaced)
            return false;
    }
    return true;
}

ExitCode runImportCommand(const ImportArguments& arguments, const ImportPlaces& places,
                          const Console& console) {
    std::error_code error;
    if (!fs::is_directory(arguments.folder, error)) {
        printLine(console.err, "Pasta não encontrada: " + arguments.folder.string());
        return ExitCode::BadArguments;
    }
    const auto connection = connectAsTheWindow(places.serverFile, console.err);
    if (!connection)
        return ExitCode::CannotConnect;

    auto planned = scanAndPlan(arguments, *connection, console);
    if (const auto* failure = std::get_if<ExitCode>(&planned))
        return *failure;
    import::Plan& plan = std::get<import::Plan>(planned);
    plan.replaceExisting = arguments.replace;
    printPlan(plan, arguments.folder, console.out);

    const bool somethingToWrite = filesToWrite(plan) > 0;
    if (!somethingToWrite || arguments.dryRun) {
        if (arguments.report) {
            const fs::path report = fs::absolute(*arguments.report);
            if (!writeReport(report, plan, nothingWritten(plan), console))
                return ExitCode::BadArguments;
            printLine(console.out, "Relatório: " + report.string());
        }
        printLine(console.out,
                  !somethingToWrite ? "Nada a gravar." : "Simulação: nada foi gravado no banco.");
        return somethingToWrite ? ExitCode::Done : ExitCode::NothingToDo;
    }

    const auto place = reportPlaceOf(arguments, places, console);
    // The report is written once before the run, so that a place where it cannot be written is found out
    // before any picture is: without the report, the run could not be undone.
    if (!place || !writeReport(place->reportFile, plan, nothingWritten(plan), console))
        return ExitCode::BadArguments;

    ProgressPrinter progress(console.out, console.outIsTerminal, runProgressEvery);
    const import::RunResult result =
        import::runImport(connection->settings(), plan,
                          {place->keptFolder, [&progress](const auto& p) { progress.show(p); },
                           console.cancel, console.stopNow});
    progress.finish();

    const bool reported = writeReport(place->reportFile, plan, result, console);
    printLine(console.out, import::summaryText(import::summarize(plan, result)));
    if (result.cancelled)
        printLine(console.err, "Interrompido: os arquivos seguintes não foram gravados.");
    if (!result.stopMessage.empty())
        printLine(console.err, "Parou antes do fim: " + result.stopMessage);
    if (reported)
        printLine(console.out, "Relatório: " + place->reportFile.string() +
                                   " (para desfazer: quelmora --undo-import " + place->reportFile.string() +
                                   ")");
    const bool complete =
        reported && !result.cancelled && result.stopMessage.empty() && everyFileWritten(plan, result);
    return complete ? ExitCode::Done : ExitCode::Incomplete;
}

} // namespace quelmora::cli
