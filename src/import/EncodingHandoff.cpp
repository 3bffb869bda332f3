/*
 * Passes pictures through a single slot and counts the bytes granted, all under one mutex. Both
 * sides wait on the same condition variable, so changes wake every waiter and each checks its own
 * condition again.
 */
#include "import/EncodingHandoff.h"

#include <algorithm>

namespace quelmora::import {

bool EncodingHandoff::reserve(std::uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    // A lone oversized grant can push m_used above the budget, so that is tested before the
    // unsigned subtraction, which would otherwise wrap.
    m_changed.wait(
        lock, [&] { return m_stopped || m_used == 0 || (m_used <= m_budget && bytes <= m_budget - m_used); });
    if (m_stopped)
        return false;
    m_used += bytes;
    return true;
}

bool EncodingHandoff::put(EncodedFile file) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || !m_ready; });
    if (m_stopped)
        return false;
    m_ready = std::move(file);
    m_changed.notify_all();
    return true;
}

void EncodingHandoff::finish() {
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

std::optional<EncodedFile> EncodingHandoff::take() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || m_ready || m_finished; });
    if (m_stopped || !m_ready)
        return std::nullopt;
    std::optional<EncodedFile> file = std::move(m_ready);
    // A moved-from optional still counts as full, and put would keep waiting without this reset.
    m_ready.reset();
    m_changed.notify_all();
    return file;
}

void EncodingHandoff::release(std::uint64_t bytes) {
    const std::lock_guard lock(m_mutex);
    m_used -= std::min(m_used, bytes);
    m_changed.notify_all();
}

void EncodingHandoff::stop() {
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}

} // namespace quelmora::import
