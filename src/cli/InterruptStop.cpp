#include "cli/InterruptStop.h"

#include "cli/Console.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quelmora::cli {
namespace {

constexpr char interrupted = 'i';
constexpr char ended = 'e';

// Where the signal handler writes; a handler may only touch what is safe from a signal, so it hands the
// signal over to the watching thread through a pipe.
volatile std::sig_atomic_t handlerWriteEnd = -1;

extern "C" void onInterrupt(int) {
    const int savedErrno = errno;
    [[maybe_unused]] const auto written = write(handlerWriteEnd, &interrupted, 1);
    errno = savedErrno;
}

} // namespace

InterruptStop::InterruptStop(std::FILE* err)
    : m_err(err) {
    int ends[2];
    if (pipe(ends) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    handlerWriteEnd = m_writeEnd;
    m_watcher = std::thread([this] { watch(); });

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previous);
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &m_previous, nullptr);
    [[maybe_unused]] const auto written = write(m_writeEnd, &ended, 1);
    m_watcher.join();
    handlerWriteEnd = -1;
    close(m_readEnd);
    close(m_writeEnd);
}

void InterruptStop::watch() {
    char received = 0;
    while (true) {
        const auto count = read(m_readEnd, &received, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || received == ended)
            return;
        if (!m_stop.stop_requested()) {
            printLine(m_err, "Interrompendo depois do arquivo em curso (Ctrl+C outra vez encerra já)...");
            m_stop.request_stop();
        } else if (!m_stopNow.stop_requested()) {
            printLine(m_err, "Encerrando já...");
            // Whatever holds the work up, a third Ctrl+C still ends the program.
            sigaction(SIGINT, &m_previous, nullptr);
            m_stopNow.request_stop();
        }
    }
}

} // namespace quelmora::cli
