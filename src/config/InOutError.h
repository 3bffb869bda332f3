#pragma once

#include <stdexcept>

namespace quelmora::config {

// A failed step on a file (naming, opening, reading, closing). The message is the system's text for the error
// code, the one the user reads.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int errorCode);

    int errorCode() const noexcept { return m_errorCode; }

private:
    int m_errorCode;
};

} // namespace quelmora::config
