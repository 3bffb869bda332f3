/*
 * Reads a file byte by byte through C stdio and turns failures into InOutError. Once m_atEnd is
 * set, readLine returns empty text without touching the file again.
 */
#include "config/TextFileReader.h"

#include "config/InOutError.h"

#include <cerrno>

namespace quelmora::config {

namespace {

constexpr int lineFeed = 0x0A;
constexpr int carriageReturn = 0x0D;
constexpr int endOfText = 0x1A;

} // namespace

void TextFileReader::Close::operator()(std::FILE* file) const noexcept {
    std::fclose(file);
}

TextFileReader::TextFileReader(const std::filesystem::path& path) {
    // Cleared so that an old code from an earlier call cannot be reported as the cause of this
    // failure.
    errno = 0;
    // "e": the descriptor is not inherited by programs this process starts.
    m_file.reset(std::fopen(path.c_str(), "rbe"));
    if (!m_file)
        throw InOutError(errno);
}

std::string TextFileReader::readLine() {
    std::string line;
    while (!m_atEnd) {
        errno = 0;
        const int byte = std::getc(m_file.get());
        if (byte == EOF) {
            // getc returns EOF both at the end and on a read error; only ferror tells them apart.
            if (std::ferror(m_file.get()))
                throw InOutError(errno);
            m_atEnd = true;
        } else if (byte == endOfText) {
            m_atEnd = true;
        } else if (byte == lineFeed) {
            break;
        } else if (byte != carriageReturn) {
            line.push_back(static_cast<char>(byte));
        }
    }
    return line;
}

void TextFileReader::close() {
    errno = 0;
    // Ownership is given up before fclose, so the destructor does not close the file again, even
    // when this throws.
    if (std::fclose(m_file.release()) != 0)
        throw InOutError(errno);
}

} // namespace quelmora::config
