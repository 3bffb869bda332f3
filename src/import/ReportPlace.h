#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::import {

// Where an import's report is written and the pictures it replaces are kept, so that it can be undone.
struct ReportPlace {
    std::filesystem::path reportFile;
    std::filesystem::path keptFolder;
};

// The report in the file asked for, the replaced pictures beside it: "lote.csv" keeps them in
// "lote-anteriores/". Both absolute. Undo reads kept pictures only from there.
ReportPlace reportPlaceBeside(const std::filesystem::path& reportFile);

// The name of the run folder of an import started at `start`, in local time: "2024-05-17_14-03-09".
std::string runFolderName(std::chrono::system_clock::time_point start);

// The user's data folder of the program: ~/.local/share/Quelmora, or under $XDG_DATA_HOME. Throws
// std::runtime_error when the system gives the user none.
std::filesystem::path userDataFolder();

// The folder where imports without a report file of their own make their run folders, the window's and the
// command line's alike: importacoes/ in the user's data folder.
std::filesystem::path importRunsFolder();

// The name of the report in a run folder.
inline constexpr std::string_view runReportName = "relatorio.csv";

// Makes a new run folder in `runs` named after `start` (with "_2", "_3" ... when that name is taken, as the
// window names them), readable by the user only, and returns its place: relatorio.csv and
// relatorio-anteriores/ inside it. Throws std::filesystem::filesystem_error.
ReportPlace makeRunFolder(const std::filesystem::path& runs, std::chrono::system_clock::time_point start);

} // namespace quelmora::import
