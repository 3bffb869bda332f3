#pragma once

#include <string>
#include <vector>

namespace quelmora::phone {

// The addresses a phone may reach this machine at: the IPv4 addresses of its network interfaces that are up,
// loopback ones only when there is no other; 127.0.0.1 when the system lists none.
std::vector<std::string> shopAddresses();

// The first of shopAddresses().
std::string shopAddress();

} // namespace quelmora::phone
