#pragma once

#include <chrono>
#include <cstddef>

namespace quelmora::phone {

// What one connection of a phone may take of the service, so that a slow, idle or endless client holds a
// serving thread for a bounded time and a bounded amount of memory.
struct RequestLimits {
    // The request line and headers together, up to the blank line that ends them.
    std::size_t headBytes = std::size_t{16} * 1024;
    // From the first byte of a request to the end of its headers; also the TLS handshake's time.
    std::chrono::milliseconds headTime{5000};
    // The longest wait for the next request on a connection, and for any one read or write within one.
    std::chrono::milliseconds idleTime{5000};
    // From the first byte of a request to the end of its body: room for a large photo over a slow network.
    std::chrono::milliseconds requestTime{120000};
};

} // namespace quelmora::phone
