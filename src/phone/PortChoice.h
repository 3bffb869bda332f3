#pragma once

#include <string>

namespace quelmora::phone {

class PhoneService;

// The port phones are served on unless the user names another.
inline constexpr int usualPort = 8765;
// How many ports from the one asked for are tried when it is taken.
inline constexpr int portsTried = 20;

// Starts `service` on `address` and `port`; when that port is taken and `nextFreeWhenTaken`, on the first
// free one of the portsTried ports from it. Returns the port it serves on. Throws the ListenError of the last
// port tried.
int startOnFreePort(PhoneService& service, const std::string& address, int port, bool nextFreeWhenTaken);

} // namespace quelmora::phone
