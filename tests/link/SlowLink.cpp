/*
 * Builds one of two interchangeable links to a server's socket and hands later calls to whichever
 * was built. The constructor fills exactly one of the two pointers, so switchOff and switchOn need
 * test m_netem alone.
 */
#include "SlowLink.h"

#include "NetemLink.h"
#include "ShapedRelay.h"

#include <cstdio>
#include <optional>

namespace quelmora::testing {

SlowLink::SlowLink(const std::string& socketPath, LinkShape shape) {
    // Whole division drops a fraction of a megabit: 1'500'000 bits per second is printed as 1.
    const std::string figures = std::to_string(shape.roundTrip.count()) + " ms round trip, " +
                                std::to_string(shape.bitsPerSecond / 1'000'000) + " Mbit/s";
    if (std::optional<NetemLink> netem = NetemLink::tryMake(socketPath, shape)) {
        m_netem = std::make_unique<NetemLink>(std::move(*netem));
        m_kind = "tc netem in a network namespace";
        m_host = m_netem->host();
        m_port = NetemLink::port;
    } else {
        m_relay = std::make_unique<ShapedRelay>(socketPath, shape);
        m_kind = "a shaping relay in the test's process (no netem here)";
        m_host = "127.0.0.1";
        m_port = m_relay->port();
    }
    std::fprintf(stderr, "slow link: %s, %s\n", m_kind.c_str(), figures.c_str());
}

// Defaulted here, where NetemLink and ShapedRelay are complete: the header only declares them, and
// unique_ptr must know a type to delete it.
SlowLink::~SlowLink() = default;

// Works on its own copy, so the caller's settings keep their server and port.
catalog::ConnectionSettings SlowLink::reach(catalog::ConnectionSettings settings) const {
    settings.server = m_host;
    settings.port = m_port;
    return settings;
}

void SlowLink::switchOff() {
    if (m_netem)
        m_netem->setCarrying(false);
    else
        m_relay->setCarrying(false);
}

void SlowLink::switchOn() {
    if (m_netem)
        m_netem->setCarrying(true);
    else
        m_relay->setCarrying(true);
}

} // namespace quelmora::testing
