#pragma once

#include "config/ServerFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

namespace quelmora::test {

// A folder of its own standing for the program's folder, where the window looks for sys.txt; the fixed
// place is in it too, and stays empty.
class ProgramFolder {
public:
    std::filesystem::path serverFile() const { return path() / "sys.txt"; }
    void write(const std::string& content) const { std::ofstream(serverFile(), std::ios::binary) << content; }
    config::ServerFilePlaces places() const { return {path(), path() / "fallback" / "sys.txt"}; }

private:
    std::filesystem::path path() const { return m_folder.path().toStdString(); }
    QTemporaryDir m_folder;
};

} // namespace quelmora::test
