#pragma once

#include "import/ImportRun.h"
#include "import/ReportSeal.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelmora::import {

// A line of an import's report that says its file was written ("gravado" or "substituído").
struct WrittenLine {
    std::string file;
    int code = 0;        // the product; 0 when an unsealed line's cell is no number
    bool sealed = false; // carries the seal the tool wrote: the fields below are as the import wrote them
    std::uint64_t pictureRow = 0;
    PreviousPicture previous = PreviousPicture::NoRow;
    std::filesystem::path keptFile;
    std::string digest;
};

// The written lines of the report in `reportCsv`, in order, each checked against its seal under `key`. Throws
// std::runtime_error when the report cannot be read, lacks a column, or carries no seals at all (a report
// written before reports were sealed).
std::vector<WrittenLine> readWrittenLines(const std::filesystem::path& reportCsv, const ReportKey& key);

} // namespace quelmora::import
