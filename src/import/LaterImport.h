#pragma once

#include "import/ReportSeal.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quelmora::import {

// The reports the tool keeps, where a later import of the same rows may be found: the report of every run
// folder in `runs`, and every other CSV file beside `report`.
std::vector<std::filesystem::path> keptReports(const std::filesystem::path& runs,
                                               const std::filesystem::path& report);

// A picture row as an import left it: its number and the SHA-256 of the text it wrote there.
using WrittenPicture = std::pair<std::uint64_t, std::string>;

// Which of `reports` wrote each picture row their sealed lines name, as that import left it. A report that
// cannot be read, or carries no seals, names none.
std::map<WrittenPicture, std::filesystem::path>
picturesWrittenBy(const std::vector<std::filesystem::path>& reports, const ReportKey& key);

} // namespace quelmora::import
