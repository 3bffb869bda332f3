#pragma once

#include "images/Picture.h"

#include <QImage>
#include <QSize>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quelmora::ui {

// The listing preview's last few pictures shown, as decoded, by their stored text and the display they were
// drawn for: a product shown again soon after (a letter typed and taken back, a row left and come back to)
// shows without its picture being decoded again. Texts longer than a mebibyte are not kept, so that the
// copies held stay small. The preview's threads share it.
class RecentPreviews {
public:
    struct Decoded {
        images::Picture picture;
        QImage drawing;
    };

    // The picture kept for `text` on `display`, which becomes the newest; nothing when none is.
    std::optional<Decoded> find(std::string_view text, QSize display);
    // Keeps `decoded` as the newest, letting the oldest go once there are more than a few.
    void keep(std::string_view text, QSize display, const Decoded& decoded);

    static constexpr std::size_t longestText = std::size_t{1024} * 1024;
    static constexpr std::size_t kept = 4;

private:
    struct Entry {
        std::string text;
        QSize display;
        Decoded decoded;
    };

    std::mutex m_mutex;
    std::deque<Entry> m_newestFirst;
};

} // namespace quelmora::ui
