/*
 * Tells what a file holds by reading its first bytes and mapping the image format they show to a
 * FileKind. Failures to open or read come back as an Unreadable result with the system's message,
 * not as an exception.
 */
#include "import/PictureSniff.h"

#include "images/RegularFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace quelmora::import {
namespace {

SniffResult unreadable(std::string why) {
    return {FileKind::Unreadable, images::FileFormat::Unknown, std::move(why)};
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
    // Emptiness is checked first, because the format alone could not tell an empty file from one
    // that is not a picture.
    return head.empty() ? FileKind::Empty : kindOfFormat(images::fileFormatOfHead(head));
}

SniffResult sniffPicture(const std::filesystem::path& path) {
    const images::OpenedFile file = images::openRegularFile(path);
    if (!file.stream)
        return unreadable(file.error);
    std::array<std::uint8_t, sniffLength> head{};
    // fread need not set errno when it fails, so it is cleared first; if it is still 0 after an
    // error, EIO stands in for it.
    errno = 0;
    const std::size_t length = std::fread(head.data(), 1, head.size(), file.stream.get());
    if (std::ferror(file.stream.get()))
        return unreadable(std::strerror(errno != 0 ? errno : EIO));
    // A short file fills part of the buffer, and the zeros after it must not be taken for its
    // content.
    const std::span<const std::uint8_t> read = std::span(head).first(length);
    const images::FileFormat format = images::fileFormatOfHead(read);
    return {kindOfHead(read), format, {}};
}

} // namespace quelmora::import
