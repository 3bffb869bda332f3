#pragma once

namespace quelmora::cli {

// What the command line modes end with, for scripts and schedules to tell apart. The values never change.
enum class ExitCode {
    Done = 0,          // every file to be written was written (a dry run: there is something to write)
    Incomplete = 1,    // some file failed, was skipped when written, or the run stopped before its end
    NothingToDo = 2,   // no file to write
    CannotConnect = 3, // no sys.txt, or the server could not be reached
    BadArguments = 4,  // an unknown option, a missing or unusable folder or report
};

inline int exitStatus(ExitCode code) {
    return static_cast<int>(code);
}

} // namespace quelmora::cli
