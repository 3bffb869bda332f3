#pragma once

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "config/ServerFile.h"
#include "import/ImportRun.h"
#include "import/Plan.h"

#include <filesystem>
#include <functional>

namespace quelmora::cli {

struct ImportPlaces {
    config::ServerFilePlaces serverFile;
    // The folder where an import without --report makes its run folder ; asked only then.
    std::function<std::filesystem::path()> runs;
};

// quelmora --import: scans the folder, plans, prints the counts of each status, and (unless a dry run or
// there is nothing to write) writes the pictures, with the report and the replaced pictures kept where undo
// finds them.
ExitCode runImportCommand(const ImportArguments& arguments, const ImportPlaces& places,
                          const Console& console);

// Whether every file the plan was to write (Store or Replace) was written.
bool everyFileWritten(const import::Plan& plan, const import::RunResult& result);

} // namespace quelmora::cli
