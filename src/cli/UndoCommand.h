#pragma once

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "config/ServerFile.h"

namespace quelmora::cli {

// quelmora --undo-import: puts back what the import of the report wrote, one line per product and a summary.
ExitCode runUndoCommand(const UndoArguments& arguments, const config::ServerFilePlaces& serverFile,
                        const Console& console);

} // namespace quelmora::cli
