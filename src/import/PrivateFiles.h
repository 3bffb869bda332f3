#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::import {

// Reports, the pictures they keep and the key that seals them are the user's alone: other users of the
// machine must not read old pictures. Folders are 0700 and files 0600, whatever the umask.

// Makes `folder` and its missing parents, and leaves `folder` itself readable by the user only (also when it
// was there already). Throws std::filesystem::filesystem_error.
void makePrivateFolder(const std::filesystem::path& folder);

// Makes `folder`, readable by the user only, when nothing of that name is there; false when something is.
// Throws std::filesystem::filesystem_error for any other failure.
bool makeNewPrivateFolder(const std::filesystem::path& folder);

enum class FileCreation {
    New,     // fails with EEXIST when the name is taken
    Replace, // a file of that name is written over
};

// Writes `bytes` to `file`, readable and writable by the user only; a symbolic link in its place is refused.
// Throws std::system_error whose text is `failure` and the system's reason.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes, FileCreation creation,
                      const std::string& failure);

} // namespace quelmora::import
