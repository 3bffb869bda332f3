#include "cli/CommandLineProgram.h"

#include "cli/CommandLine.h"
#include "cli/ImportCommand.h"
#include "cli/InterruptStop.h"
#include "cli/ReportPlace.h"
#include "cli/UndoCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

namespace quelmora::cli {
namespace {

// The places the window looks for sys.txt: the folder of the running program file first.
config::ServerFilePlaces programServerFilePlaces() {
    return config::defaultServerFilePlaces(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };

} // namespace

int runCommandLineProgram(const std::vector<std::string>& arguments) {
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.command) {
        printLine(stderr, "quelmora: " + parsed.error + " (quelmora --help mostra as opções)");
        return exitStatus(ExitCode::BadArguments);
    }
    const InterruptStop interrupt(stderr);
    const Console console{stdout, stderr, isatty(fileno(stdout)) == 1, interrupt.token()};
    ExitCode code = ExitCode::Incomplete;
    try {
        code =
            std::visit(Overloaded{
                           [&](const ImportArguments& import) {
                               const ImportPlaces places{programServerFilePlaces(), [] {
                                                             return runsFolder(std::getenv("XDG_DATA_HOME"),
                                                                               std::getenv("HOME"));
                                                         }};
                               return runImportCommand(import, places, console);
                           },
                           [&](const UndoArguments& undo) {
                               return runUndoCommand(undo, programServerFilePlaces(), console);
                           },
                           [&](const HelpArguments&) {
                               std::fputs(helpText().c_str(), console.out);
                               return ExitCode::Done;
                           },
                       },
                       *parsed.command);
    } catch (const std::exception& e) {
        printLine(console.err, std::string("quelmora: ") + e.what());
    }
    std::fflush(console.out);
    return exitStatus(code);
}

} // namespace quelmora::cli
