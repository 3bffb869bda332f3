#pragma once

#include "import/PictureSniff.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quelmora::import {

struct ScanEntry {
    std::filesystem::path path;
    std::uintmax_t size = 0; // 0 when unknown
    FileKind kind = FileKind::NotAPicture;
    images::FileFormat format = images::FileFormat::Unknown;
    std::string systemMessage; // why an unreadable file or folder could not be read
};

struct ScanOptions {
    bool includeSubfolders = false;
    // Called after each file is sniffed, with the files done and the files found.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // A stop request ends the scan after the file under way.
    std::stop_token cancel;
};

struct ScanResult {
    std::vector<ScanEntry> entries; // by the bytes of their paths
    bool cancelled = false;
};

// The files of `folder` (and, when asked, of its subfolders, without following links to folders), each with
// the kind its first bytes tell. A link is listed as the file it points to (unreadable when that is gone);
// pipes, sockets and devices, and links to them, are left out. Nothing the scan opens can make it wait. A
// subfolder that cannot be listed is an unreadable entry; a folder that cannot be listed at all raises
// std::filesystem::filesystem_error.
ScanResult scanFolder(const std::filesystem::path& folder, const ScanOptions& options = {});

// The files of `paths`, as dropped onto the window: each file itself, each folder as scanFolder lists it. A
// path that is gone or cannot be listed is an unreadable entry.
ScanResult scanPaths(const std::vector<std::filesystem::path>& paths, const ScanOptions& options = {});

} // namespace quelmora::import
