#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace quelmora::import {

// A file descriptor closed when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int descriptor) noexcept
        : m_descriptor(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int get() const noexcept { return m_descriptor; }
    // Closes now, for the error a close may report (a write the disk could not take); 0 or an errno.
    int close() noexcept {
        const int result = ::close(std::exchange(m_descriptor, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int m_descriptor;
};

} // namespace quelmora::import
