#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::import {

// The user's secret that seals the lines of the import reports, so that undo acts only on lines the tool
// wrote: a line added or changed afterwards (in an editor, a spreadsheet) no longer carries its seal.
using ReportKey = std::array<std::uint8_t, 32>;

// The key kept in `dataFolder` (the user's data folder of the program), made at first use, readable by the
// user only. Throws std::runtime_error when it cannot be read or made.
ReportKey reportKeyIn(const std::filesystem::path& dataFolder);

// The key in the user's data folder (userDataFolder()).
ReportKey userReportKey();

// The seal of one report line: HMAC-SHA256, lower-case hex, over the header's cells and the line's cells
// (every cell but the seal's own), each with its length, so that no two lines share one.
std::string lineSeal(const ReportKey& key, const std::vector<std::string>& header,
                     const std::vector<std::string>& cells);

// Whether `seal` is lineSeal's for the same header and cells, compared in constant time.
bool isSealed(const ReportKey& key, const std::vector<std::string>& header,
              const std::vector<std::string>& cells, std::string_view seal);

} // namespace quelmora::import
