/*
 * Turns the arguments into one parsed command, runs it and reduces the outcome to an exit status.
 * Arguments that do not parse end at once with a message on stderr. The phones' command takes its
 * own path with plain streams, while the others share a Console whose stop tokens come from one
 * InterruptStop. A standard exception escaping one of those others becomes a line on stderr.
 */
#include "cli/CommandLineProgram.h"

#include "cli/CommandLine.h"
#include "cli/ImportCommand.h"
#include "cli/InterruptStop.h"
#include "cli/PhonesCommand.h"
#include "cli/ProgramVersion.h"
#include "cli/UndoCommand.h"
#include "import/ReportPlace.h"

#include <QCoreApplication>
#include <QFile>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace quelmora::cli {
namespace {

std::filesystem::path fromQt(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The places the window looks for sys.txt: the folder of the running program file first.
config::ServerFilePlaces programServerFilePlaces() {
    return config::defaultServerFilePlaces(fromQt(QCoreApplication::applicationDirPath()));
}

ExitCode runCommand(const Command& command, const Console& console) {
    if (const auto* import = std::get_if<ImportArguments>(&command))
        return runImportCommand(*import, {programServerFilePlaces(), import::importRunsFolder}, console);
    if (const auto* undo = std::get_if<UndoArguments>(&command))
        return runUndoCommand(*undo, programServerFilePlaces(), console);
    if (std::holds_alternative<VersionArguments>(command)) {
        printLine(console.out, "quelmora " + std::string(programVersion()));
        return ExitCode::Done;
    }
    // Whatever command matched none of the tests above lands here, so a new alternative of Command
    // without its own branch would print the help and report success.
    std::fputs(helpText().c_str(), console.out);
    return ExitCode::Done;
}

} // namespace

int runCommandLineProgram(const std::vector<std::string>& arguments) {
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.command) {
        printLine(stderr, "quelmora: " + parsed.error + " (quelmora --help mostra as opções)");
        return exitStatus(ExitCode::BadArguments);
    }
    // The phones' page waits for its end signals itself, before any thread is started.
    if (const auto* phones = std::get_if<PhonesArguments>(&*parsed.command)) {
        const ExitCode code = runPhonesCommand(*phones, programServerFilePlaces(), stdout, stderr);
        std::fflush(stdout);
        return exitStatus(code);
    }
    // Has to live until the command has returned: its destructor puts the previous SIGINT handling
    // back and joins the watching thread.
    const InterruptStop interrupt(stderr);
    const Console console{stdout, stderr, isatty(fileno(stdout)) == 1, interrupt.token(),
                          interrupt.stopNowToken()};
    // Stays Incomplete when the command throws, so the process then ends with status 1.
    ExitCode code = ExitCode::Incomplete;
    try {
        code = runCommand(*parsed.command, console);
    } catch (const std::exception& e) {
        printLine(console.err, std::string("quelmora: ") + e.what());
    }
    std::fflush(console.out);
    return exitStatus(code);
}

} // namespace quelmora::cli
