#pragma once

#include "PostedKeys.h"
#include "ui/TfrmQuelmora.h"

#include <QCoreApplication>
#include <stdexcept>

namespace quelmora::bench {

// Runs the window's events until it has shown every answer it asked for (the search, the listing preview, the
// count of products without a picture), then lets it paint; a benchmark acts on the window only then, so that
// it never acts on rows that have not come yet. Throws when that does not come within the events' limit.
inline void waitUntilSettled(const ui::TfrmQuelmora& window) {
    if (!runEventsUntil([&window] { return !window.hasWorkUnderWay(); }))
        throw std::runtime_error("the window did not show the answers it asked for");
    QCoreApplication::processEvents();
}

} // namespace quelmora::bench
