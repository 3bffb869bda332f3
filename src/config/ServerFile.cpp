/*
 * Chooses between two places for sys.txt, then reads its first line and passes it to a callback.
 * The path is chosen once per load, so the test before the reading and the one after it look at
 * the same file.
 */
#include "config/ServerFile.h"

#include "config/LocaleText.h"
#include "config/TextFileReader.h"

#include <system_error>
#include <utility>

namespace quelmora::config {

namespace {

constexpr std::string_view serverFileName = "sys.txt";

} // namespace

ServerFilePlaces defaultServerFilePlaces(std::filesystem::path programFolder) {
#ifdef _WIN32
    std::filesystem::path fallback = "C:\\bkp\\sys.txt";
#else
    std::filesystem::path fallback = "/etc/quelmora/sys.txt";
#endif
    return {std::move(programFolder), std::move(fallback)};
}

bool fileExists(const std::filesystem::path& path) {
    // With an error_code, status reports a failure instead of throwing, so a path that cannot be
    // examined counts as absent.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::filesystem::path serverFilePath(const ServerFilePlaces& places) {
    std::filesystem::path besideProgram = places.programFolder / serverFileName;
    return fileExists(besideProgram) ? besideProgram : places.fallback;
}

ServerFileState loadServerName(const ServerFilePlaces& places,
                               const std::function<void(const std::string&)>& assignServer) {
    const std::filesystem::path diretorio = serverFilePath(places);
    if (fileExists(diretorio)) {
        TextFileReader arq(diretorio);
        const std::string linha = localeTextToUtf8(arq.readLine());
        assignServer(linha);
        // Closed here because only close() reports a failure; the destructor would drop it.
        arq.close();
    }
    return fileExists(diretorio) ? ServerFileState::Present : ServerFileState::Missing;
}

} // namespace quelmora::config
