/*
 * Keeps a short list ordered by last use, under one mutex because a lookup reorders it too.
 */
#include "ui/listing/RecentPreviews.h"

#include <algorithm>
#include <iterator>

namespace quelmora::ui {

std::optional<RecentPreviews::Decoded> RecentPreviews::find(std::string_view text, QSize display) {
    const std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_newestFirst.begin(), m_newestFirst.end(), [&](const Entry& entry) {
        return entry.display == display && entry.text == text;
    });
    if (found == m_newestFirst.end())
        return std::nullopt;
    // With A B C D held and C found, the list becomes C A B D.
    std::rotate(m_newestFirst.begin(), found, std::next(found));
    return m_newestFirst.front().decoded;
}

void RecentPreviews::keep(std::string_view text, QSize display, const Decoded& decoded) {
    if (text.size() > longestText)
        return;
    const std::lock_guard lock(m_mutex);
    m_newestFirst.push_front({std::string(text), display, decoded});
    // One entry came in, so dropping one is enough: a fifth pushes out the last.
    if (m_newestFirst.size() > kept)
        m_newestFirst.pop_back();
}

} // namespace quelmora::ui
