#pragma once

#include "LinkShape.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace quelmora::testing {

// A TCP relay on 127.0.0.1 to a server's socket, in this process, that shapes what it carries as a slow
// link does: every chunk is delayed by the one-way latency and paced to the link's rate. Switched off, it
// still accepts connections but carries nothing either way, as a link that drops every packet: a connect
// waits for its time-out. Switched on again, what was held goes on, as TCP's retransmissions do.
class ShapedRelay {
public:
    ShapedRelay(std::string socketPath, LinkShape shape);
    // Ends the relay and every connection it carries.
    ~ShapedRelay();
    ShapedRelay(const ShapedRelay&) = delete;
    ShapedRelay& operator=(const ShapedRelay&) = delete;

    unsigned port() const noexcept { return m_port; }
    void setCarrying(bool carrying);

private:
    class Direction;
    struct Carried;

    void acceptConnections();

    const std::string m_socketPath;
    const LinkShape m_shape;
    int m_listener = -1;
    unsigned m_port = 0;
    // Readable once the relay ends: wakes every thread that waits on a socket.
    int m_endPipe[2] = {-1, -1};
    std::atomic<bool> m_carrying{true};
    // Touched only by the accepting thread while it runs.
    std::list<std::unique_ptr<Carried>> m_connections;
    std::thread m_acceptor;
};

} // namespace quelmora::testing
