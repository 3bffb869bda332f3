#pragma once

#include "LinkShape.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace quelmora::testing {

// A link shaped by the kernel: a network namespace of its own joined to this one by a veth pair whose two
// ends delay and pace with `tc netem`, and in it a relay (socat) from a TCP port to the server's socket.
// Switched off, both ends drop every packet (netem loss 100%). Needs root and a kernel with netem.
class NetemLink {
public:
    // The link, or nothing when this machine cannot make one.
    static std::optional<NetemLink> tryMake(const std::string& socketPath, LinkShape shape);
    ~NetemLink();
    NetemLink(NetemLink&& other) noexcept;
    NetemLink(const NetemLink&) = delete;
    NetemLink& operator=(const NetemLink&) = delete;
    NetemLink& operator=(NetemLink&&) = delete;

    const std::string& host() const noexcept { return m_serverAddress; }
    static constexpr unsigned port = 3306;
    void setCarrying(bool carrying);

private:
    NetemLink(std::string name, std::string serverAddress, LinkShape shape);
    // Shapes both ends, dropping `lossPercent` of the packets.
    bool shape(int lossPercent) const;

    std::string m_name;
    std::string m_serverAddress;
    LinkShape m_shape;
    pid_t m_relay = 0;
};

} // namespace quelmora::testing
