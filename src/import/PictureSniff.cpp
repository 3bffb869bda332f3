#include "import/PictureSniff.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quelmora::import {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

SniffResult unreadable(int error) {
    return {FileKind::Unreadable, images::FileFormat::Unknown, std::strerror(error)};
}

} // namespace

FileKind kindOfFormat(images::FileFormat format) {
    switch (format) {
    case images::FileFormat::Jpeg:
        return FileKind::Jpeg;
    case images::FileFormat::Bmp:
        return FileKind::Bmp;
    case images::FileFormat::Unknown:
        return FileKind::NotAPicture;
    default:
        return FileKind::Convertible;
    }
}

FileKind kindOfHead(std::span<const std::uint8_t> head) {
    return head.empty() ? FileKind::Empty : kindOfFormat(images::fileFormatOfHead(head));
}

SniffResult sniffPicture(const std::filesystem::path& path) {
    errno = 0;
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return unreadable(errno);
    std::array<std::uint8_t, sniffLength> head{};
    const std::size_t length = std::fread(head.data(), 1, head.size(), file.get());
    // A folder opens on some systems and fails on the first read.
    if (std::ferror(file.get()))
        return unreadable(errno != 0 ? errno : EIO);
    const std::span<const std::uint8_t> read = std::span(head).first(length);
    const images::FileFormat format = images::fileFormatOfHead(read);
    return {kindOfHead(read), format, {}};
}

} // namespace quelmora::import
