#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
#include <string_view>

namespace quelmora::ui {

// The import's words (UTF-8) as the widgets show them.
inline QString importText(std::string_view words) {
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

// A file's own name as the preview and the report show it, decoded as the system names files.
inline QString shownFileName(const std::filesystem::path& path) {
    return QFile::decodeName(path.filename().c_str());
}

} // namespace quelmora::ui
