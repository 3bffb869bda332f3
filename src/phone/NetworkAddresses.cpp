/*
 * Walks the system's interface list once and sorts the IPv4 addresses into network and loopback
 * ones, so that the choice between them can wait until all are seen.
 */
#include "phone/NetworkAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace quelmora::phone {
namespace {

struct FreeAddresses {
    void operator()(ifaddrs* list) const noexcept { freeifaddrs(list); }
};

} // namespace

std::vector<std::string> shopAddresses() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return {"127.0.0.1"};
    // Takes ownership only after getifaddrs() succeeded, and frees the list on every way out, also
    // when adding a text throws.
    const std::unique_ptr<ifaddrs, FreeAddresses> list(first);
    std::vector<std::string> network;
    std::vector<std::string> loopback;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        ((entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : network).emplace_back(text);
    }
    if (!network.empty())
        return network;
    return loopback.empty() ? std::vector<std::string>{"127.0.0.1"} : loopback;
}

std::string shopAddress() {
    // front() needs a non-empty list, and each return of shopAddresses() gives at least one
    // address.
    return shopAddresses().front();
}

} // namespace quelmora::phone
