/*
 * Builds a slow network link on one Linux machine, so that a server listening on a Unix socket can
 * be reached over TCP with a chosen delay and rate. tryMake creates a network namespace, joins it
 * to the host by a veth pair, shapes both ends with netem and starts socat inside as a relay to
 * the socket. The object owns all of this and its destructor takes it down, including after a
 * setup that stopped halfway. It needs the ip, tc and socat programs and the right to change
 * network settings; when a step fails, the caller gets an empty optional.
 */
#include "NetemLink.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelmora::testing {
namespace {

// Goes through the shell with all output discarded, so a failure shows only as false.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Probes by making a real TCP connection and closing it at once. If no socket could be made,
// connect fails on the bad descriptor and the answer is false.
bool accepts(const std::string& host, unsigned port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// The two ends of a veth pair (interface names are at most 15 characters).
std::string hostEnd(const std::string& name) {
    return name + "h";
}
std::string serverEnd(const std::string& name) {
    return name + "s";
}

// An address in 198.18.0.0/15, the block set aside for network tests, so that no real network is shadowed:
// a /30 of its own for each process and link.
std::string testAddress(unsigned slot, unsigned host) {
    // Four addresses go to each slot: slot 100 with host 2 gives offset 402, hence 198.18.1.146.
    // The largest slot, 32767, still ends within 198.19.255.255.
    const unsigned offset = (slot % 32768) * 4 + host;
    return "198." + std::to_string(18 + offset / 65536) + "." + std::to_string(offset / 256 % 256) + "." +
           std::to_string(offset % 256);
}

// Linux lists a thread's child processes in this file, separated by blanks. If it cannot be opened
// the line stays empty and nothing is killed.
void killChildren(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::string ids;
    std::getline(children, ids);
    std::istringstream list(ids);
    for (pid_t child = 0; list >> child;)
        kill(child, SIGKILL);
}

} // namespace

std::optional<NetemLink> NetemLink::tryMake(const std::string& socketPath, LinkShape shape) {
    static unsigned made = 0;
    // Eight slots per process id keep links made by processes running side by side apart; the
    // ninth link of one process takes the first slot again.
    const unsigned slot = static_cast<unsigned>(getpid()) * 8 + made++ % 8;
    std::string name = "qlk" + std::to_string(slot % 1'000'000);
    if (!run("ip netns add " + name))
        return std::nullopt;
    // Constructed as soon as the namespace exists, so that each early return below removes it
    // through the destructor. The interface end must be moved before it gets its address, because
    // a move between namespaces clears addresses.
    NetemLink link(name, testAddress(slot, 2), shape);
    const std::string inside = "ip netns exec " + name + " ";
    const std::string hostAddress = testAddress(slot, 1);
    if (!run("ip link add " + hostEnd(name) + " type veth peer name " + serverEnd(name)) ||
        !run("ip link set " + serverEnd(name) + " netns " + name) ||
        !run("ip addr add " + hostAddress + "/30 dev " + hostEnd(name)) ||
        !run("ip link set " + hostEnd(name) + " up") ||
        !run(inside + "ip addr add " + link.m_serverAddress + "/30 dev " + serverEnd(name)) ||
        !run(inside + "ip link set " + serverEnd(name) + " up") || !link.shape(0))
        return std::nullopt;
    // With fork, socat serves each connection in a child process of its own and goes on listening.
    const std::string listen =
        "TCP-LISTEN:" + std::to_string(port) + ",bind=" + link.m_serverAddress + ",reuseaddr,fork";
    const std::string target = "UNIX-CONNECT:" + socketPath;
    std::vector<char*> arguments{const_cast<char*>("ip"),           const_cast<char*>("netns"),
                                 const_cast<char*>("exec"),         name.data(),
                                 const_cast<char*>("socat"),        const_cast<char*>(listen.c_str()),
                                 const_cast<char*>(target.c_str()), nullptr};
    if (posix_spawnp(&link.m_relay, "ip", nullptr, nullptr, arguments.data(), environ) != 0)
        return std::nullopt;
    // The relay needs a moment to start listening: up to 200 tries with 10 ms between them, about
    // two seconds of waiting.
    for (int i = 0; i < 200 && !accepts(link.m_serverAddress, port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!accepts(link.m_serverAddress, port))
        return std::nullopt;
    return link;
}

NetemLink::NetemLink(std::string name, std::string serverAddress, LinkShape shape)
    : m_name(std::move(name))
    , m_serverAddress(std::move(serverAddress))
    , m_shape(shape) {}

// Empties the other's name and relay id, so that its destructor neither stops the relay nor
// deletes the interfaces now owned here.
NetemLink::NetemLink(NetemLink&& other) noexcept
    : m_name(std::exchange(other.m_name, {}))
    , m_serverAddress(std::move(other.m_serverAddress))
    , m_shape(other.m_shape)
    , m_relay(std::exchange(other.m_relay, 0)) {}

NetemLink::~NetemLink() {
    if (m_relay != 0) {
        // Children go first, while the relay still lives: once it is dead they no longer appear
        // under its id. The waitpid afterwards reaps the relay so that no zombie stays behind.
        killChildren(m_relay);
        kill(m_relay, SIGKILL);
        waitpid(m_relay, nullptr, 0);
    }
    if (m_name.empty())
        return;
    // Deleting one end of the pair deletes both.
    run("ip link del " + hostEnd(m_name));
    run("ip netns del " + m_name);
}

// Stopping the link means losing every packet; interfaces, addresses and relay stay, so
// connections see silence instead of a reset.
void NetemLink::setCarrying(bool carrying) {
    shape(carrying ? 0 : 100);
}

// netem acts on what an interface sends, so each end delays one direction: a 40 ms round trip puts
// 20000us on both. Using replace lets the same command serve the first setup and later changes.
bool NetemLink::shape(int lossPercent) const {
    const std::string netem = " root netem delay " + std::to_string(m_shape.oneWay().count()) + "us rate " +
                              std::to_string(m_shape.bitsPerSecond) + "bit loss " +
                              std::to_string(lossPercent) + "%";
    return run("tc qdisc replace dev " + hostEnd(m_name) + netem) &&
           run("ip netns exec " + m_name + " tc qdisc replace dev " + serverEnd(m_name) + netem);
}

} // namespace quelmora::testing
