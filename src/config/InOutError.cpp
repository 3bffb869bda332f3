/*
 * Turns an errno value into an exception carrying both its message and its code.
 */
#include "config/InOutError.h"

#include <cstring>

namespace quelmora::config {

InOutError::InOutError(int errorCode)
    : std::runtime_error(std::strerror(errorCode))
    , m_errorCode(errorCode) {}

} // namespace quelmora::config
