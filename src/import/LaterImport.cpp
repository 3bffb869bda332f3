#include "import/LaterImport.h"

#include "import/ReportPlace.h"
#include "import/SealedReport.h"

#include <stdexcept>
#include <system_error>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

// Larger than any report of a folder of pictures; a bigger file is something else.
constexpr std::uintmax_t largestReport = 256u << 20;

bool isReportFile(const fs::path& file) {
    std::error_code error;
    // A pipe or a device named like a report would hang or flood the search.
    return fs::is_regular_file(fs::symlink_status(file, error)) &&
           fs::file_size(file, error) <= largestReport && !error;
}

} // namespace

std::vector<fs::path> keptReports(const fs::path& runs, const fs::path& report) {
    std::vector<fs::path> reports;
    std::error_code error;
    for (const fs::directory_entry& run : fs::directory_iterator(runs, error))
        if (isReportFile(run.path() / runReportName))
            reports.push_back(run.path() / runReportName);
    const fs::path undone = fs::absolute(report);
    for (const fs::directory_entry& beside : fs::directory_iterator(undone.parent_path(), error))
        if (beside.path().extension() == ".csv" && beside.path() != undone && isReportFile(beside.path()))
            reports.push_back(beside.path());
    return reports;
}

std::map<WrittenPicture, fs::path> picturesWrittenBy(const std::vector<fs::path>& reports,
                                                     const ReportKey& key) {
    std::map<WrittenPicture, fs::path> written;
    for (const fs::path& report : reports) {
        try {
            for (const WrittenLine& line : readWrittenLines(report, key))
                if (line.sealed)
                    written[{line.pictureRow, line.digest}] = report;
        } catch (const std::runtime_error&) {
            // Not a report of this user's imports: it names no picture.
        }
    }
    return written;
}

} // namespace quelmora::import
