#pragma once

#include "LinkShape.h"
#include "catalog/Connection.h"

#include <memory>
#include <string>

namespace quelmora::testing {

class NetemLink;
class ShapedRelay;

// A slow link between the tool and a server's socket: shaped by the kernel (netem in a network namespace)
// when this machine allows it, otherwise by a relay in this process. Tests and benchmarks reach the server
// through it by TCP, and can switch it off (connects hang until their time-out) and on again.
class SlowLink {
public:
    // Throws when neither kind of link can be made here.
    explicit SlowLink(const std::string& socketPath, LinkShape shape = {});
    ~SlowLink();
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    // Which kind of link carries the connections, for the test's output.
    const std::string& kind() const noexcept { return m_kind; }
    const std::string& host() const noexcept { return m_host; }
    unsigned port() const noexcept { return m_port; }
    // `settings` with the server and port of this link.
    catalog::ConnectionSettings reach(catalog::ConnectionSettings settings) const;

    // Drops everything the link would carry: the server is as if switched off.
    void switchOff();
    void switchOn();

private:
    std::unique_ptr<NetemLink> m_netem;
    std::unique_ptr<ShapedRelay> m_relay;
    std::string m_kind;
    std::string m_host;
    unsigned m_port = 0;
};

} // namespace quelmora::testing
