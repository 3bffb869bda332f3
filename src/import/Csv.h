#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmora::import {

// One CSV line of `fields`, ended by CR LF: a field holding a comma, a quote or a line break is quoted, with
// its quotes doubled. A field that a spreadsheet would run as a formula (one beginning with =, +, -, @, a tab
// or a carriage return) is written after a ' that makes it text; so is one beginning with ' before such a
// character or another ', so that parseCsv gives every field back as it was.
std::string csvLine(const std::vector<std::string>& fields);

// The records of CSV `text` (quoted fields may hold commas, doubled quotes and line breaks; lines end with
// LF or CR LF), the ' that csvLine put before a field taken off. A UTF-8 byte order mark at the start is
// skipped.
std::vector<std::vector<std::string>> parseCsv(std::string_view text);

} // namespace quelmora::import
