#pragma once

#include <stdexcept>

namespace quelmora::phone {

// The service cannot listen where it was asked to: the address is not this machine's, or the port is taken
// or not allowed. Carries the text the user reads.
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quelmora::phone
