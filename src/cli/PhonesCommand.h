#pragma once

#include "cli/CommandLine.h"
#include "cli/ExitCode.h"
#include "config/ServerFile.h"

#include <cstdio>

namespace quelmora::cli {

// quelmora --phones: serves the phones' page until SIGINT or SIGTERM. Prints the address to open on a line of
// its own, then its QR code. Takes both signals over for the whole process, so it must run before any other
// thread of the program is started.
ExitCode runPhonesCommand(const PhonesArguments& arguments, const config::ServerFilePlaces& places,
                          std::FILE* out, std::FILE* err);

} // namespace quelmora::cli
