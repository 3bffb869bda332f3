/*
 * Runs socat as a separate process that forwards a loopback TCP port to a server's Unix socket,
 * with one forked child for each connection. Stopping those children leaves their connections open
 * but silent, while the parent goes on accepting new ones. Killing them later ends the silent
 * links.
 */
#include "PausableRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelmora::catalog::testing {
namespace {

// A port nobody listens on now (the kernel's choice for a socket bound to port 0).
unsigned freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("no free port for the relay");
    return ntohs(address.sin_port);
}

bool accepts(unsigned port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// The ids of `pid`'s child processes, as one line of text.
std::string childrenOf(pid_t pid) {
    // The kernel lists the ids on one line, separated by spaces. If the file cannot be read the
    // text is empty and nothing is signalled.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::string ids;
    std::getline(children, ids);
    return ids;
}

void signalEach(const std::string& ids, int signal) {
    std::istringstream list(ids);
    for (pid_t pid = 0; list >> pid;)
        kill(pid, signal);
}

} // namespace

PausableRelay::PausableRelay(const std::string& socketPath)
    : m_port(freePort()) {
    const std::string listen = "TCP-LISTEN:" + std::to_string(m_port) + ",bind=127.0.0.1,reuseaddr,fork";
    const std::string target = "UNIX-CONNECT:" + socketPath;
    // The array points into listen and target, so both must live until the spawn; the null pointer
    // ends the list.
    std::vector<char*> arguments{const_cast<char*>("socat"), const_cast<char*>(listen.c_str()),
                                 const_cast<char*>(target.c_str()), nullptr};
    // posix_spawnp returns the error number itself, so anything but 0 is a failure.
    if (posix_spawnp(&m_relay, "socat", nullptr, nullptr, arguments.data(), environ) != 0)
        throw std::runtime_error("socat could not be started");
    // Gives socat up to 200 × 10 ms = 2 s to start listening.
    for (int i = 0; i < 200 && !accepts(m_port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

PausableRelay::~PausableRelay() {
    endPausedConnections();
    // The children go before the parent, since their ids are found through its /proc entry.
    signalEach(childrenOf(m_relay), SIGKILL);
    kill(m_relay, SIGKILL);
    waitpid(m_relay, nullptr, 0);
}

void PausableRelay::pauseConnections() {
    // Remembers just the connections of this moment; later ones run normally.
    m_paused = childrenOf(m_relay);
    signalEach(m_paused, SIGSTOP);
}

void PausableRelay::endPausedConnections() {
    // Emptying m_paused ensures that a second call, such as the destructor's, does not signal ids
    // the system may have reused.
    signalEach(std::exchange(m_paused, {}), SIGKILL);
}

} // namespace quelmora::catalog::testing
