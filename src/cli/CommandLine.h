#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quelmora::cli {

// quelmora --import FOLDER [--recursive] [--replace] [--dry-run] [--report FILE.csv]
//                          [--read-barcodes | --no-read-barcodes]
struct ImportArguments {
    std::filesystem::path folder;
    bool recursive = false;
    bool replace = false;
    bool dryRun = false;
    bool readBarcodes = true;
    std::optional<std::filesystem::path> report;

    bool operator==(const ImportArguments&) const = default;
};

// quelmora --undo-import REPORT.csv
struct UndoArguments {
    std::filesystem::path report;

    bool operator==(const UndoArguments&) const = default;
};

// quelmora --phones [--listen ADDRESS:PORT] [--https]
struct PhonesArguments {
    // Where to serve: an IPv4 address of this machine (0.0.0.0: all of them) and a port (0: any free one).
    // None: the shop's network address and the first free port from the usual one.
    struct Place {
        std::string address;
        int port = 0;

        bool operator==(const Place&) const = default;
    };
    std::optional<Place> listen;
    // Serve over HTTPS with the service's own certificate, rather than plain HTTP.
    bool https = false;

    bool operator==(const PhonesArguments&) const = default;
};

// quelmora --help
struct HelpArguments {
    bool operator==(const HelpArguments&) const = default;
};

// quelmora --version
struct VersionArguments {
    bool operator==(const VersionArguments&) const = default;
};

using Command =
    std::variant<ImportArguments, UndoArguments, PhonesArguments, HelpArguments, VersionArguments>;

struct ParsedCommandLine {
    std::optional<Command> command;
    std::string error; // what is wrong with the arguments, in Portuguese, when there is no command
};

// Whether the arguments (without the program's name) ask for a command line mode rather than the window: one
// of them is an option of those modes.
bool asksForCommandLine(const std::vector<std::string>& arguments);

// The command the arguments (without the program's name) give. --help wins over everything else, then
// --version; otherwise exactly one of --import, --undo-import and --phones, each option at most once, and
// nothing the command does not take.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: the program's version, the modes, their options and the exit codes.
std::string helpText();

} // namespace quelmora::cli
