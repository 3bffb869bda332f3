#include "import/KeptPicture.h"

#include "images/Base64.h"
#include "import/PictureSniff.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

// The name "<code>.<extension>" in `folder`, or "<code>-N.<extension>" with the first N not taken.
fs::path freeName(const fs::path& folder, int code, std::string_view extension) {
    const std::string stem = std::to_string(code);
    fs::path candidate = folder / (stem + "." + std::string(extension));
    for (int n = 2; fs::exists(candidate); ++n)
        candidate = folder / (stem + "-" + std::to_string(n) + "." + std::string(extension));
    return candidate;
}

void writeWholeFile(const fs::path& file, const char* data, std::size_t size) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(data, static_cast<std::streamsize>(size));
    stream.close();
    if (!stream)
        throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                "não foi possível guardar a imagem anterior em " + file.string());
}

std::string_view extensionOf(FileKind kind) {
    switch (kind) {
    case FileKind::Jpeg:
        return "jpg";
    case FileKind::Bmp:
        return "bmp";
    default:
        return {};
    }
}

} // namespace

fs::path keepPicture(const fs::path& folder, int code, std::string_view text) {
    fs::create_directories(folder);
    const std::vector<std::uint8_t> bytes = images::DecodeBase64(text);
    const std::string_view extension =
        extensionOf(kindOfHead(std::span(bytes).first(std::min(bytes.size(), sniffLength))));
    if (!extension.empty() && images::EncodeBase64(bytes) == text) {
        fs::path file = freeName(folder, code, extension);
        writeWholeFile(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return file;
    }
    fs::path file = freeName(folder, code, "txt");
    writeWholeFile(file, text.data(), text.size());
    return file;
}

std::string keptPictureText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                "não foi possível ler a imagem guardada " + file.string());
    std::string contents{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (file.extension() == ".txt")
        return contents;
    return images::EncodeBase64(
        std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
}

} // namespace quelmora::import
