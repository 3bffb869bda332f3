#include "import/PictureSniff.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quelmora::import {
namespace {

std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool isJpegHead(std::span<const std::uint8_t> head) {
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// "BM", then a header size of one of the kinds Windows and OS/2 write, and pixels that start after both
// headers: a text that happens to start with "BM" fails at least one of these.
bool isBmpHead(std::span<const std::uint8_t> head) {
    if (head.size() < sniffLength || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::uint32_t pixelOffset = littleEndian32(head.subspan(10, 4));
    const std::uint32_t infoSize = littleEndian32(head.subspan(14, 4));
    constexpr std::array<std::uint32_t, 7> infoSizes{12, 40, 52, 56, 64, 108, 124};
    const bool knownInfo = std::find(infoSizes.begin(), infoSizes.end(), infoSize) != infoSizes.end();
    return knownInfo && pixelOffset >= 14 + infoSize;
}

struct CloseFile {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

SniffResult unreadable(int error) {
    return {FileKind::Unreadable, std::strerror(error)};
}

} // namespace

FileKind kindOfHead(std::span<const std::uint8_t> head) {
    if (head.empty())
        return FileKind::Empty;
    if (isJpegHead(head))
        return FileKind::Jpeg;
    if (isBmpHead(head))
        return FileKind::Bmp;
    return FileKind::NotAPicture;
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
    return {kindOfHead(std::span(head).first(length)), {}};
}

} // namespace quelmora::import
