#pragma once

#include <cstddef>

namespace quelmora::ui {

// What the window shows while one of its writes is under way.
class WriteDisplay {
public:
    virtual ~WriteDisplay() = default;
    virtual void showWriting() = 0;
    // Every so often while the write lasts: how much of its text has gone to the server, of how much (0 of 0
    // for a write with none).
    virtual void showWritten(std::size_t sent, std::size_t total) = 0;
    virtual void hideWriting() = 0;
};

} // namespace quelmora::ui
