#pragma once

#include <string>
#include <vector>

namespace quelmora::phone {

// The IPv4 addresses of this machine's network interfaces that are up, the shop's network first: loopback
// addresses come last.
std::vector<std::string> machineAddresses();

// The address a phone reaches this machine at: the first of machineAddresses(), loopback only when it is the
// only one; 127.0.0.1 when the system lists none.
std::string shopAddress();

} // namespace quelmora::phone
