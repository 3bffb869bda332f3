#pragma once

#include <csignal>
#include <cstdio>
#include <stop_token>
#include <thread>

namespace quelmora::cli {

// While it lives, the first Ctrl+C (SIGINT) does not end the program but asks its work to stop after the file
// under way; a second one asks it to stop at once; a third ends the program as usual. One at a time.
class InterruptStop {
public:
    // Says on `err` that the request was heard.
    explicit InterruptStop(std::FILE* err);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    std::stop_token token() const noexcept { return m_stop.get_token(); }
    std::stop_token stopNowToken() const noexcept { return m_stopNow.get_token(); }

private:
    void watch();

    std::FILE* m_err;
    std::stop_source m_stop;
    std::stop_source m_stopNow;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    struct sigaction m_previous {};
    std::thread m_watcher;
};

} // namespace quelmora::cli
