#pragma once

#include <stdexcept>
#include <string>

namespace quelmora::catalog {

// An error of the catalogue. The text is the message the user reads; code() is the client's or the
// server's error number, 0 for the data layer's own errors.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, unsigned code = 0)
        : std::runtime_error(message)
        , m_code(code) {}

    unsigned code() const noexcept { return m_code; }

private:
    unsigned m_code;
};

} // namespace quelmora::catalog
