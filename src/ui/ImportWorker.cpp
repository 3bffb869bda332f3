#include "ui/ImportWorker.h"

#include <mysql.h>

namespace quelmora::ui {

void ImportWorker::start(std::function<void(std::stop_token)> job) {
    stopAndWait();
    m_thread = std::jthread([job = std::move(job)](std::stop_token stop) {
        // The client library keeps state for each thread that uses a connection.
        mysql_thread_init();
        job(std::move(stop));
        mysql_thread_end();
    });
}

void ImportWorker::stopAndWait() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

} // namespace quelmora::ui
