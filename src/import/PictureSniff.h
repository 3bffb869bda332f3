#pragma once

#include "images/FileFormat.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quelmora::import {

// What a file holds, told by its first bytes, never by its name.
enum class FileKind {
    Jpeg,
    Bmp,
    Convertible, // a picture of another format (PNG, WebP, GIF, TIFF, HEIF), stored as the JPEG it converts
                 // to
    NotAPicture,
    Empty,
    Unreadable,
};

// True for the kinds that are pictures: those that can be stored.
constexpr bool isPicture(FileKind kind) {
    return kind == FileKind::Jpeg || kind == FileKind::Bmp || kind == FileKind::Convertible;
}

struct SniffResult {
    FileKind kind = FileKind::NotAPicture;
    images::FileFormat format = images::FileFormat::Unknown;
    std::string systemMessage; // why an unreadable file could not be read, as the system says it
};

// The first bytes a sniff reads: enough to tell every picture format.
inline constexpr std::size_t sniffLength = images::fileHeadLength;

// The kind of a file in `format`, which `head` (its first sniffLength bytes, or all of a shorter file) told.
FileKind kindOfHead(std::span<const std::uint8_t> head);
FileKind kindOfFormat(images::FileFormat format);

// Reads the first bytes of the file at `path` and tells its kind and format. Anything but a regular file is
// Unreadable, told without waiting for it (see images::openRegularFile).
SniffResult sniffPicture(const std::filesystem::path& path);

} // namespace quelmora::import
