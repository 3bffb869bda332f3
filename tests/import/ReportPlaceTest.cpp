/*
 * Checks where an import puts its report and the pictures it replaces: beside a report file the
 * user named, or in a new folder named by the start time. Folders are really made, inside a
 * temporary one.
 */
#include "import/ReportPlace.h"

#include "config/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace quelmora::import;
using quelmora::config::test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// A relative path is resolved against the current folder, and only the last extension gives way to
// the suffix, so "r.v2.csv" leads to "r.v2-anteriores".
TEST(ReportPlace, KeepsReplacedPicturesBesideTheReportAskedFor) {
    const ReportPlace place = reportPlaceBeside("lotes/maio.csv");
    EXPECT_EQ(place.reportFile, fs::current_path() / "lotes" / "maio.csv");
    EXPECT_EQ(place.keptFolder, fs::current_path() / "lotes" / "maio-anteriores");
    EXPECT_EQ(reportPlaceBeside("/var/r.v2.csv").keptFolder, fs::path("/var/r.v2-anteriores"));
}

TEST(ReportPlace, RunsOfTheSameSecondGetFoldersOfTheirOwn) {
    const TemporaryFolder home;
    const fs::path runs = home.path() / "Quelmora" / "importacoes";
    // One start time serves all three calls, which forces the name clash: the second and third
    // folders take "_2" and "_3".
    const auto start = std::chrono::system_clock::now();
    const std::string name = runFolderName(start);
    const ReportPlace first = makeRunFolder(runs, start);
    const ReportPlace second = makeRunFolder(runs, start);
    const ReportPlace third = makeRunFolder(runs, start);
    EXPECT_EQ(first.reportFile, runs / name / "relatorio.csv");
    EXPECT_EQ(first.keptFolder, runs / name / "relatorio-anteriores");
    EXPECT_EQ(second.reportFile, runs / (name + "_2") / "relatorio.csv");
    EXPECT_EQ(third.keptFolder, runs / (name + "_3") / "relatorio-anteriores");
    EXPECT_TRUE(fs::is_directory(runs / (name + "_3")));
    EXPECT_EQ(fs::status(runs).permissions(), fs::perms::owner_all) << "other users cannot list the runs";
    EXPECT_EQ(fs::status(runs / name).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(third.keptFolder)); // made by the run, when a picture is replaced
}

TEST(ReportPlace, RunFolderIsNamedByTheLocalDateAndTime) {
    // tm counts years from 1900 and months from 0, so 4 is May; the negative tm_isdst leaves it to
    // mktime to find whether summer time applies.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 7;
    local.tm_hour = 9;
    local.tm_min = 3;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    EXPECT_EQ(runFolderName(std::chrono::system_clock::from_time_t(std::mktime(&local))),
              "2024-05-07_09-03-05");
}

} // namespace
