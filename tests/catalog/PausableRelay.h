#pragma once

#include <string>
#include <sys/types.h>

namespace quelmora::catalog::testing {

// A TCP relay (socat) on 127.0.0.1 to a server's socket, one relaying process per connection. Pausing the
// connections made so far leaves their TCP links open and silent, as a link is after its server restarted
// behind a lost close: the client end neither hears of the restart nor gets an answer. New connections are
// relayed as usual.
class PausableRelay {
public:
    explicit PausableRelay(const std::string& socketPath);
    // Ends the relay and every connection it relays.
    ~PausableRelay();
    PausableRelay(const PausableRelay&) = delete;
    PausableRelay& operator=(const PausableRelay&) = delete;

    unsigned port() const noexcept { return m_port; }
    void pauseConnections();
    // Ends the paused connections: their clients see the link closed.
    void endPausedConnections();

private:
    pid_t m_relay = 0;
    unsigned m_port = 0;
    std::string m_paused;
};

} // namespace quelmora::catalog::testing
