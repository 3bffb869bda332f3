#pragma once

#include "import/EncodedPicture.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace quelmora::import {

// One picture encoded ahead, with the memory its encoding was granted.
struct EncodedFile {
    std::size_t row = 0;
    EncodedPicture picture;
    std::uint64_t held = 0; // what the picture still holds of the budget, until the writer is done with it
};

// Hands encoded pictures from the encoding thread to the writing one, one at a time, and keeps the memory
// both hold within a budget: the encoder waits to start a file until the budget has room for it (or holds
// nothing else, so that a file larger than the budget still goes through alone).
class EncodingHandoff {
public:
    explicit EncodingHandoff(std::uint64_t budget)
        : m_budget(budget) {}

    // Encoder: waits for room for `bytes`; false once stopped.
    bool reserve(std::uint64_t bytes);
    // Encoder: waits until the writer has taken the last picture, then hands over this one; false once
    // stopped.
    bool put(EncodedFile file);
    // Encoder: no more pictures will come.
    void finish();

    // Writer: the next picture, or nothing when the encoder has finished or the handoff is stopped.
    std::optional<EncodedFile> take();
    // Either side: gives back memory granted by reserve.
    void release(std::uint64_t bytes);
    // Writer: wakes and ends both sides.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_budget;
    std::uint64_t m_used = 0;
    std::optional<EncodedFile> m_ready;
    bool m_finished = false;
    bool m_stopped = false;
};

} // namespace quelmora::import
