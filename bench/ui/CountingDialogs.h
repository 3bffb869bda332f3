#pragma once

#include "app/Dialogs.h"

#include <optional>

namespace quelmora::bench {

// Dialogs for a window under a benchmark: a message box only counts (a modal box would stop the benchmark),
// and no picture is ever chosen.
class CountingDialogs final : public app::Dialogs {
public:
    void messageBox(const QString&, const QString&, app::MessageIcon) override { ++shown; }
    std::optional<QString> openPicture(const QString&) override { return std::nullopt; }
    int shown = 0;
};

} // namespace quelmora::bench
