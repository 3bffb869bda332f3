#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quelmora::import {

// What a file holds, told by its first bytes, never by its name.
enum class FileKind {
    Jpeg,
    Bmp,
    NotAPicture,
    Empty,
    Unreadable,
};

struct SniffResult {
    FileKind kind = FileKind::NotAPicture;
    std::string systemMessage; // why an unreadable file could not be read, as the system says it
};

// The first bytes a sniff reads: a BMP's file header and the size of the header after it.
inline constexpr std::size_t sniffLength = 18;

// The kind of a file that starts with `head` (its first sniffLength bytes, or all of a shorter file).
FileKind kindOfHead(std::span<const std::uint8_t> head);

// Reads the first bytes of the file at `path` and tells its kind.
SniffResult sniffPicture(const std::filesystem::path& path);

} // namespace quelmora::import
