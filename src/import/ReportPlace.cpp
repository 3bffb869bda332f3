/*
 * Decides where an import's report and its kept pictures live. makeRunFolder names a new folder
 * after the start time and passes the report's path in it to reportPlaceBeside, which derives the
 * folder for the pictures, so both kinds of report share one layout.
 */
#include "import/ReportPlace.h"

#include "import/PrivateFiles.h"

#include <QFile>
#include <QStandardPaths>
#include <array>
#include <ctime>
#include <stdexcept>
#include <string>

namespace quelmora::import {

namespace fs = std::filesystem;

ReportPlace reportPlaceBeside(const fs::path& reportFile) {
    // Made absolute at once, so a later change of working directory does not move either path.
    // Only the last extension is dropped: "lote.v2.csv" gives "lote.v2-anteriores".
    const fs::path report = fs::absolute(reportFile);
    return {report, report.parent_path() / (report.stem().string() + "-anteriores")};
}

std::string runFolderName(std::chrono::system_clock::time_point start) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 32> name{};
    std::strftime(name.data(), name.size(), "%Y-%m-%d_%H-%M-%S", &local);
    return name.data();
}

fs::path userDataFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        throw std::runtime_error("Não há pasta de dados do usuário para o relatório da importação");
    return fs::path(QFile::encodeName(data).toStdString());
}

fs::path importRunsFolder() {
    return userDataFolder() / "importacoes";
}

ReportPlace makeRunFolder(const fs::path& runs, std::chrono::system_clock::time_point start) {
    // This must come first: makeNewPrivateFolder makes one level only and fails when `runs` is
    // missing.
    makePrivateFolder(runs);
    const std::string name = runFolderName(start);
    fs::path folder = fs::absolute(runs / name);
    // Two runs in the same second get folders of their own.
    for (int next = 2; !makeNewPrivateFolder(folder); ++next)
        folder = fs::absolute(runs / (name + "_" + std::to_string(next)));
    return reportPlaceBeside(folder / runReportName);
}

} // namespace quelmora::import
