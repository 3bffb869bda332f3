#pragma once

#include <string>
#include <string_view>

namespace quelmora::phone {

// A secret of 256 random bits from the system's generator, as 64 lowercase hex digits: a pairing token, a
// session or a session's form token.
std::string newSecret();

// Whether `given` is `expected`, in a time that does not tell how much of them matches.
bool isSameSecret(std::string_view given, std::string_view expected);

} // namespace quelmora::phone
