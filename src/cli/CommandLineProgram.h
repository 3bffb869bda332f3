#pragma once

#include <string>
#include <vector>

namespace quelmora::cli {

// Runs the command line mode the arguments (without the program's name) ask for, on the console, and returns
// the program's exit status. Needs a QCoreApplication (for the program's folder) and no display.
int runCommandLineProgram(const std::vector<std::string>& arguments);

} // namespace quelmora::cli
