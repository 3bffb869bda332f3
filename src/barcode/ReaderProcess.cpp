/*
 * Runs a child program with one end of a socket pair as its input and output, and talks to it
 * through the other end. start forks and reports a failed exec through a pipe; send and
 * receiveSome then move bytes with non-blocking calls, waiting in poll so that a deadline can end
 * the wait. ending collects the exit status and records that in m_reaped, which tells the
 * destructor whether there is still a process to kill. Receive the output before waiting for the
 * ending, since a child blocked on a full socket does not exit.
 */
#include "barcode/ReaderProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quelmora::barcode {
namespace {

// Waits until `socket` is ready for `events` or the deadline passes; true when ready.
bool waitFor(int socket, short events, QDeadlineTimer deadline) {
    pollfd watched{socket, events, 0};
    for (;;) {
        // Taken anew on each round, so that a signal does not lengthen the wait. The cap keeps the
        // cast to int in range, and the -1 of a deadline that never expires passes through as
        // poll's endless wait. An error or hang-up also counts as ready; the send or recv that
        // follows reports it.
        const auto remaining = deadline.remainingTime();
        const int ready = poll(&watched, 1, static_cast<int>(std::min<qint64>(remaining, 1 << 30)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The list ends in a null pointer, as execve requires. The pointers lead into `texts`, which must
// stay alive and unchanged while they are used.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::unique_ptr<ReaderProcess> ReaderProcess::start(const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& environment,
                                                    std::uint64_t memoryLimit) {
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = environment;
    // Everything the child uses is made before it is forked: between fork and exec only system calls run.
    const std::vector<char*> argv = pointersTo(argumentTexts);
    const std::vector<char*> envp = pointersTo(environmentTexts);
    int sockets[2];
    // Close-on-exec keeps both ends out of programs that other threads start, and leaves the child
    // with just the copies made by dup2 below.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    // The child writes to this pipe only when exec fails; a successful exec closes it.
    int execFailure[2];
    if (pipe2(execFailure, O_CLOEXEC) != 0) {
        close(sockets[0]);
        close(sockets[1]);
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(sockets[1], STDIN_FILENO);
        dup2(sockets[1], STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        // Set after the fork, so this process keeps its own limit; exec carries the limit over to
        // the new program.
        if (memoryLimit > 0) {
            const rlimit addressSpace{memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &addressSpace);
        }
        execve(argv[0], argv.data(), envp.data());
        const char failed = 1;
        [[maybe_unused]] const ssize_t told = write(execFailure[1], &failed, 1);
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    // The child's ends must be closed here: the read below would otherwise never see the pipe end
    // after a successful exec, nor would receiveSome see the output end.
    close(sockets[1]);
    close(execFailure[1]);
    char failed = 0;
    ssize_t told = 0;
    if (pid > 0)
        while ((told = read(execFailure[0], &failed, 1)) < 0 && errno == EINTR) {
        }
    close(execFailure[0]);
    // Made before `told` is looked at, so that the destructor closes the socket and reaps the
    // child on that path too. After a failed fork there is no object, and the socket is closed by
    // hand.
    std::unique_ptr<ReaderProcess> process(pid > 0 ? new ReaderProcess(pid, sockets[0]) : nullptr);
    if (pid < 0)
        close(sockets[0]);
    if (told > 0)
        return nullptr; // the process, which failed to exec, is reaped as the object goes
    return process;
}

ReaderProcess::~ReaderProcess() {
    close(m_socket);
    // Once reaped, the process id may belong to another process, which must not be killed.
    if (!m_reaped) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ReaderProcess::send(std::span<const std::uint8_t> bytes, QDeadlineTimer deadline) {
    while (!bytes.empty()) {
        if (!waitFor(m_socket, POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL: a reader that has gone gives an error here, not a SIGPIPE to this process.
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            // The socket filled up or a signal came: wait again under the same deadline.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        // The socket may take part of the bytes: of 300 with 200 sent, the last 100 go round
        // again.
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// Shuts one direction, so the answer can still be received. A later send fails.
void ReaderProcess::endInput() {
    shutdown(m_socket, SHUT_WR);
}

bool ReaderProcess::receiveSome(std::string& output, QDeadlineTimer deadline) {
    char chunk[4096];
    for (;;) {
        if (!waitFor(m_socket, POLLIN, deadline))
            return false;
        const ssize_t got = recv(m_socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            output.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        // Zero is the end of the output; the two error codes left out here lead back to waiting.
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
}

// Asks once a millisecond, and at least once even when the deadline has already passed. An ending
// is given once: after it the child is reaped, and waitpid has nothing more to report.
std::optional<ReaderProcess::Ending> ReaderProcess::ending(QDeadlineTimer deadline) {
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_reaped = true;
            if (WIFSIGNALED(status))
                return Ending{true, 0};
            return Ending{false, WEXITSTATUS(status)};
        }
        if (ended < 0 && errno != EINTR)
            return std::nullopt;
        if (deadline.hasExpired())
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace quelmora::barcode
