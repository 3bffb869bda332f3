/*
 * Keeps each change twice under one lock: by session for the phone's own undo, and as the newest
 * for the window's. Taking the newest leaves the session's copy in place.
 */
#include "phone/PhoneChanges.h"

#include <utility>

namespace quelmora::phone {

void PhoneChanges::keep(std::string_view sessionId, catalog::PictureChange change) {
    const std::lock_guard lock(m_mutex);
    // Copied here before the last line moves `change` into the map; the other way round m_newest
    // would get a moved-from value.
    m_newest = change;
    m_newestSession = sessionId;
    m_bySession.insert_or_assign(std::string(sessionId), std::move(change));
}

std::optional<catalog::PictureChange> PhoneChanges::take(std::string_view sessionId) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_bySession.find(sessionId);
    if (found == m_bySession.end())
        return std::nullopt;
    // Only the newest change's own session clears it. No older change takes its place, so
    // takeNewest() then gives nothing until the next keep().
    if (m_newestSession == sessionId)
        m_newest.reset();
    catalog::PictureChange change = std::move(found->second);
    m_bySession.erase(found);
    return change;
}

std::optional<catalog::PictureChange> PhoneChanges::takeNewest() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_newest, std::nullopt);
}

void PhoneChanges::forgetAll() {
    const std::lock_guard lock(m_mutex);
    m_bySession.clear();
    m_newest.reset();
}

} // namespace quelmora::phone
