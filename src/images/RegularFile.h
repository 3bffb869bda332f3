#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quelmora::images {

struct CloseStream {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};

// A regular file opened for reading, or why it was not.
struct OpenedFile {
    std::unique_ptr<std::FILE, CloseStream> stream; // null when not opened
    std::uintmax_t size = 0;                        // its size when it was opened
    std::string error;                              // why not, as the system says it
};

// Opens the file at `path` (following a link) for reading only when it is a regular file, and never waits to
// do so: a pipe, device or socket found there, even one put in place of a listed file, is refused without
// waiting for a writer, and a file that would block a read gives an error instead.
OpenedFile openRegularFile(const std::filesystem::path& path);

// Everything left to read in `stream`, which holds about `expectedSize` bytes; false on a read error.
bool readRest(std::FILE* stream, std::uintmax_t expectedSize, std::vector<std::uint8_t>& bytes);

} // namespace quelmora::images
