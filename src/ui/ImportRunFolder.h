#pragma once

#include <filesystem>

namespace quelmora::ui {

// A new folder for one import run, under the user's application data: importacoes/<date and time>, with a
// number after the time when a run of the same second has one. It holds the run's report, relatorio.csv, and
// the pictures the run replaced, in anteriores/.
std::filesystem::path makeImportRunFolder();

inline constexpr const char* importReportName = "relatorio.csv";
inline constexpr const char* keptPicturesName = "anteriores";

} // namespace quelmora::ui
