/*
 * Checks the command line's parser as a plain function from a list of words to either a command or
 * an error message in Portuguese. Two tables drive most of it: one pairs arguments with the
 * command they must give, the other with the exact refusal. The remaining tests cover the choice
 * between window and command line, the help text and the form of the version. No process is
 * started here and no folder is read.
 */
#include "cli/CommandLine.h"

#include "cli/ProgramVersion.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmora::cli;

namespace {

using Arguments = std::vector<std::string>;

// --import FOLDER and no other option.
ImportArguments importing(const char* folder) {
    // Everything but the folder keeps the struct's defaults, so the cases that use this also check
    // that parsing leaves those defaults alone.
    ImportArguments arguments;
    arguments.folder = folder;
    return arguments;
}

// The name only labels failures, so unlike a parameterised test's name it may hold spaces and
// commas.
struct ParseCase {
    const char* name;
    Arguments arguments;
    Command command;
};

// Options are given before and after their mode to show that order does not matter. The
// --read-barcodes case expects the same as a bare --import, which makes reading the default. Help
// and version win over mistakes elsewhere on the line, and help wins over version. Port 0 is
// accepted along with --listen.
const ParseCase commandCases[] = {
    {"folder alone", {"--import", "fotos"}, importing("fotos")},
    {"every import option, in any order",
     {"--dry-run", "--report", "lote.csv", "--import", "/tmp/fotos", "--replace", "--recursive"},
     ImportArguments{.folder = "/tmp/fotos",
                     .recursive = true,
                     .replace = true,
                     .dryRun = true,
                     .readBarcodes = true,
                     .report = "lote.csv"}},
    {"subfolders only",
     {"--import", "f", "--recursive"},
     ImportArguments{.folder = "f",
                     .recursive = true,
                     .replace = false,
                     .dryRun = false,
                     .readBarcodes = true,
                     .report = std::nullopt}},
    {"replace in a dry run",
     {"--replace", "--import", "f", "--dry-run"},
     ImportArguments{.folder = "f",
                     .recursive = false,
                     .replace = true,
                     .dryRun = true,
                     .readBarcodes = true,
                     .report = std::nullopt}},
    {"barcodes read, as without the option", {"--import", "f", "--read-barcodes"}, importing("f")},
    {"barcodes not read",
     {"--no-read-barcodes", "--import", "f"},
     ImportArguments{.folder = "f",
                     .recursive = false,
                     .replace = false,
                     .dryRun = false,
                     .readBarcodes = false,
                     .report = std::nullopt}},
    {"folder with spaces and accents", {"--import", "fotos de março"}, importing("fotos de março")},
    {"undo", {"--undo-import", "relatorio.csv"}, UndoArguments{"relatorio.csv"}},
    {"phones where the shop's network is", {"--phones"}, PhonesArguments{}},
    {"phones on one address and port",
     {"--listen", "192.168.0.10:8765", "--phones"},
     PhonesArguments{PhonesArguments::Place{"192.168.0.10", 8765}}},
    {"phones on every address, any port",
     {"--phones", "--listen", "0.0.0.0:0"},
     PhonesArguments{PhonesArguments::Place{"0.0.0.0", 0}}},
    {"phones over HTTPS", {"--https", "--phones"}, PhonesArguments{.listen = std::nullopt, .https = true}},
    {"phones over HTTPS on one address and port",
     {"--phones", "--https", "--listen", "127.0.0.1:0"},
     PhonesArguments{PhonesArguments::Place{"127.0.0.1", 0}, true}},
    {"help", {"--help"}, HelpArguments{}},
    {"short help", {"-h"}, HelpArguments{}},
    {"help over mistakes", {"--import", "--bogus", "--help"}, HelpArguments{}},
    {"help over version", {"--version", "--help"}, HelpArguments{}},
    {"version", {"--version"}, VersionArguments{}},
    {"version over mistakes", {"--import", "--bogus", "--version"}, VersionArguments{}},
};

TEST(CommandLine, ParsesEachModeAndItsOptions) {
    for (const ParseCase& c : commandCases) {
        const ParsedCommandLine parsed = parseCommandLine(c.arguments);
        // Stops the test at the first case that gives no command, because the next line
        // dereferences the optional.
        ASSERT_TRUE(parsed.command.has_value()) << c.name << ": " << parsed.error;
        EXPECT_EQ(*parsed.command, c.command) << c.name;
        EXPECT_TRUE(parsed.error.empty()) << c.name;
    }
}

// Arguments that must be refused, with the whole message. The message also serves as the label
// when a case fails.
struct ErrorCase {
    Arguments arguments;
    const char* error;
};

// An option's value counts as missing when the line ends, when it is empty, or when the next word
// is itself an option: "--import --dry-run" does not take "--dry-run" as a folder. Port 65536 is
// one above the largest possible port, 65535. The address must be numeric, so "loja:8765" is
// refused. Options without a mode get the same message as an empty line.
const ErrorCase errorCases[] = {
    {{"--import", "fotos", "--bogus"}, "opção desconhecida: --bogus"},
    {{"--import", "fotos", "extra"}, "argumento inesperado: extra"},
    {{"--import"}, "--import precisa de PASTA"},
    {{"--import", ""}, "--import precisa de PASTA"},
    {{"--import", "--dry-run"}, "--import precisa de PASTA"},
    {{"--import", "fotos", "--report"}, "--report precisa de ARQUIVO"},
    {{"--undo-import"}, "--undo-import precisa de RELATÓRIO"},
    {{"--import", "a", "--import", "b"}, "--import foi dada mais de uma vez"},
    {{"--import", "fotos", "--dry-run", "--dry-run"}, "--dry-run foi dada mais de uma vez"},
    {{"--import", "fotos", "--undo-import", "r.csv"}, "use só um de --import, --undo-import e --phones"},
    {{"--phones", "--import", "fotos"}, "use só um de --import, --undo-import e --phones"},
    {{"--phones", "--dry-run"}, "--phones só aceita --listen ENDEREÇO:PORTA e --https"},
    {{"--import", "f", "--https"}, "--https só vale com --phones"},
    {{"--phones", "--listen"}, "--listen precisa de ENDEREÇO:PORTA"},
    {{"--phones", "--listen", "loja:8765"},
     "--listen precisa de ENDEREÇO:PORTA, como 192.168.0.10:8765: loja:8765"},
    {{"--phones", "--listen", "192.168.0.10"},
     "--listen precisa de ENDEREÇO:PORTA, como 192.168.0.10:8765: 192.168.0.10"},
    {{"--phones", "--listen", "192.168.0.10:65536"},
     "--listen precisa de ENDEREÇO:PORTA, como 192.168.0.10:8765: 192.168.0.10:65536"},
    {{"--phones", "--listen", "192.168.0.10:-1"},
     "--listen precisa de ENDEREÇO:PORTA, como 192.168.0.10:8765: 192.168.0.10:-1"},
    {{"--import", "f", "--listen", "127.0.0.1:80"}, "--listen só vale com --phones"},
    {{"--undo-import", "r.csv", "--dry-run"}, "--dry-run só vale com --import"},
    {{"--undo-import", "r.csv", "--no-read-barcodes"}, "--no-read-barcodes só vale com --import"},
    {{"--import", "f", "--read-barcodes", "--no-read-barcodes"},
     "use --read-barcodes ou --no-read-barcodes, não os dois"},
    {{"--undo-import", "r.csv", "--report", "x.csv"}, "--report só vale com --import"},
    {{"--recursive"}, "falta --import PASTA, --undo-import RELATÓRIO ou --phones"},
    {{}, "falta --import PASTA, --undo-import RELATÓRIO ou --phones"},
};

// A refusal must leave the command empty as well as give its reason, so a caller can decide by
// either.
TEST(CommandLine, RefusesWhatNoModeTakesWithItsReason) {
    for (const ErrorCase& c : errorCases) {
        const ParsedCommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.command.has_value()) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Decides whether the program opens its window or runs as a command. Foreign options such as
// "-platform" and a bare word leave the window; one option of its own anywhere in the list is
// enough to leave it out. That includes "--dry-run" alone, which the parser then refuses, so the
// user reads the reason in the terminal.
TEST(CommandLine, OnlyItsOwnOptionsLeaveTheWindow) {
    EXPECT_FALSE(asksForCommandLine({}));
    EXPECT_FALSE(asksForCommandLine({"-platform", "offscreen"}));
    EXPECT_FALSE(asksForCommandLine({"fotos"}));
    EXPECT_TRUE(asksForCommandLine({"--import", "fotos"}));
    EXPECT_TRUE(asksForCommandLine({"-style", "fusion", "--undo-import", "r.csv"}));
    EXPECT_TRUE(asksForCommandLine({"--dry-run"}));
    EXPECT_TRUE(asksForCommandLine({"-h"}));
    EXPECT_TRUE(asksForCommandLine({"--version"}));
}

TEST(CommandLine, HelpNamesEveryOptionAndExitCode) {
    const std::string help = helpText();
    for (const char* option : {"--import", "--recursive", "--replace", "--dry-run", "--report",
                               "--undo-import", "--phones", "--listen", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The line break and the spaces around the digit tie the match to the table of exit codes; a
    // digit elsewhere in the help, as in an example address, does not count.
    for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  "})
        EXPECT_NE(help.find(code), std::string::npos) << code;
    // The first line is the program's name and version and nothing more, since the line break must
    // follow at once.
    EXPECT_TRUE(help.starts_with("Quelmora " + std::string(programVersion()) + "\n")) << help;
}

// The version names the project's release first, and the package takes it as it is: a Debian version
// without a revision has only letters, digits, '.', '+' and '~'.
TEST(CommandLine, VersionIsTheReleaseInDebianForm) {
    const std::string version(programVersion());
    // QUELMORA_RELEASE is a string literal, joined with "+git." at compile time. The version is
    // either the release itself or the release with that suffix and more after it.
    EXPECT_TRUE(version == QUELMORA_RELEASE || version.starts_with(QUELMORA_RELEASE "+git.")) << version;
    // The search gives npos only when each character is in the list. A hyphen is not in it: in a
    // Debian version it would set off a revision.
    EXPECT_EQ(version.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.+~"),
              std::string::npos)
        << version;
}

} // namespace
