#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmora::config {

// What makes `name` unfit to be handed to the database client as the name of a server, or nullopt when it is
// fit. The client gives such names meanings that sys.txt never had: an empty name means this machine's
// server, commas make a list of servers to try, and a NUL byte cuts the name short. A control character
// (CR, tab, ...) belongs to no host name. Anything else is left for the client and the resolver to judge.
std::optional<std::string> serverNameFault(std::string_view name);

// "Nome de servidor inválido em sys.txt: " followed by the fault (UTF-8).
std::string invalidServerNameText(std::string_view fault);

} // namespace quelmora::config
