#pragma once

#include <stdexcept>

namespace quelmora::app {

// Ends a handler quietly: the default error report shows nothing for it.
class SilentAbort : public std::runtime_error {
public:
    SilentAbort()
        : std::runtime_error("Operation aborted") {}
};

} // namespace quelmora::app
