#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quelmora::config {

// The two places where the server configuration file sys.txt is looked for, in this order.
struct ServerFilePlaces {
    std::filesystem::path programFolder; // the folder that holds the running program file
    std::filesystem::path fallback;      // the full path of the fixed file
};

// The running program's places: `programFolder`, then C:\bkp\sys.txt on Windows, /etc/quelmora/sys.txt
// elsewhere.
ServerFilePlaces defaultServerFilePlaces(std::filesystem::path programFolder);

// True when something other than a folder exists at `path`; a symbolic link counts when its target exists.
bool fileExists(const std::filesystem::path& path);

// The file in the program's folder when it exists, otherwise the fallback, whether that exists or not.
std::filesystem::path serverFilePath(const ServerFilePlaces& places);

// What the caller of loadServerName does next: nothing, or warn with missingServerFileText captioned
// missingServerFileCaption (a warning box with one OK button) and then ask the application to end.
enum class ServerFileState { Present, Missing };

inline constexpr std::string_view missingServerFileText = "Arquivo SYS.TXT não encontrado"; // UTF-8
inline constexpr std::string_view missingServerFileCaption = "Atenção";                     // UTF-8

// Reads the first line of the server configuration file, decoded from the locale's encoding into UTF-8, and
// hands it to `assignServer` while the file is still open (the caller closes its connection first when it
// must). Then tests afresh whether the file is there: a file that went away after the reading is Missing too.
// Throws InOutError when the file exists but cannot be opened, read or closed; `assignServer` has then run
// only when the failure was in the closing.
[[nodiscard]] ServerFileState loadServerName(const ServerFilePlaces& places,
                                             const std::function<void(const std::string&)>& assignServer);

} // namespace quelmora::config
