#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmora::import {

// One CSV line of `fields`, ended by CR LF: a field holding a comma, a quote or a line break is quoted, with
// its quotes doubled.
std::string csvLine(const std::vector<std::string>& fields);

// The records of CSV `text` (quoted fields may hold commas, doubled quotes and line breaks; lines end with
// LF or CR LF). A UTF-8 byte order mark at the start is skipped.
std::vector<std::vector<std::string>> parseCsv(std::string_view text);

} // namespace quelmora::import
