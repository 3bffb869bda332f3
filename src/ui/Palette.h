#pragma once

#include <QColor>

namespace quelmora::ui {

// The colour of texts that warn: a server that cannot be reached, a file that will not be imported.
inline QColor warningColour() {
    return {0x80, 0, 0};
}

} // namespace quelmora::ui
