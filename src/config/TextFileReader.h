#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace quelmora::config {

// A text file opened for reading only, read line by line as raw bytes in the file's own encoding.
// Every failed step throws InOutError.
class TextFileReader {
public:
    explicit TextFileReader(const std::filesystem::path& path);

    // The bytes up to the next line feed, which is passed over; every carriage return among them is dropped.
    // A byte 0x1A ends the text as the end of the file does: at the end every line read is empty.
    std::string readLine();

    // Closes the file, once, and reports a failure; a reader left open closes quietly when destroyed.
    void close();

private:
    struct Close {
        void operator()(std::FILE* file) const noexcept;
    };

    std::unique_ptr<std::FILE, Close> m_file;
    bool m_atEnd = false;
};

} // namespace quelmora::config
