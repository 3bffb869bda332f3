#pragma once

#include "catalog/PictureChange.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quelmora::phone {

// The last picture change each phone made, by which its "Desfazer" puts the previous picture back, and the
// newest of them all, the change a window's undo takes: given once, and gone when its phone undoes it. Used
// from the service's threads at once.
class PhoneChanges {
public:
    void keep(std::string_view sessionId, catalog::PictureChange change);
    // The session's change, which it undoes: given once.
    std::optional<catalog::PictureChange> take(std::string_view sessionId);
    std::optional<catalog::PictureChange> takeNewest();
    void forgetAll();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, catalog::PictureChange, std::less<>> m_bySession;
    std::optional<catalog::PictureChange> m_newest;
    std::string m_newestSession;
};

} // namespace quelmora::phone
