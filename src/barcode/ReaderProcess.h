#pragma once

#include <QDeadlineTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quelmora::barcode {

// A running reader program, spoken to over a socket pair that is its standard input and output; its error
// output goes nowhere. Plain system calls, so that any thread may use it, one at a time; every wait ends by
// a deadline. The process is killed and reaped when the object goes.
class ReaderProcess {
public:
    // How the process ended.
    struct Ending {
        bool crashed = false; // ended by a signal
        int exitCode = 0;
    };

    // `program` with `arguments`, an environment of `environment` ("NAME=value") only, and at most
    // `memoryLimit` bytes of address space (none when 0); nullptr when it cannot be started.
    static std::unique_ptr<ReaderProcess> start(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& environment,
                                                std::uint64_t memoryLimit);
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Writes `bytes` to its input; false when it stops reading before the deadline or has closed its input.
    bool send(std::span<const std::uint8_t> bytes, QDeadlineTimer deadline);
    // Closes its input: it reads the end of its file.
    void endInput();
    // Reads its output onto `output` until `isComplete(output)`, its output ends or the deadline passes;
    // true when complete.
    template <typename IsComplete>
    bool receive(std::string& output, IsComplete isComplete, QDeadlineTimer deadline) {
        while (!isComplete(output))
            if (!receiveSome(output, deadline))
                return false;
        return true;
    }
    // How it ended, waiting for the deadline at most; nullopt when it is still running then.
    std::optional<Ending> ending(QDeadlineTimer deadline);

private:
    ReaderProcess(pid_t pid, int socket)
        : m_pid(pid)
        , m_socket(socket) {}
    // Appends what comes next; false when the output ended or the deadline passed.
    bool receiveSome(std::string& output, QDeadlineTimer deadline);

    pid_t m_pid;
    int m_socket;
    bool m_reaped = false;
};

} // namespace quelmora::barcode
