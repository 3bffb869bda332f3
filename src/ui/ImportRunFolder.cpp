/*
 * Makes a fresh directory named after the current local time and returns its path; creating the
 * directory is itself the test that claims the name.
 */
#include "ui/ImportRunFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

namespace quelmora::ui {

std::filesystem::path makeImportRunFolder() {
    const std::filesystem::path runs =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                          QStringLiteral("/importacoes"))
            .toStdString();
    // The loop below creates one level only, so the parents must exist first.
    std::filesystem::create_directories(runs);
    const std::string name =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")).toStdString();
    std::filesystem::path folder = runs / name;
    // Two runs in the same second get folders of their own.
    for (int next = 2; !std::filesystem::create_directory(folder); ++next)
        folder = runs / (name + "_" + std::to_string(next));
    return folder;
}

} // namespace quelmora::ui
