/*
 * Gives each job a fresh thread with a ClientThread held around it; start() joins the previous
 * thread first, so a job must not call it itself.
 */
#include "ui/import/ImportWorker.h"

#include "catalog/ClientThread.h"

namespace quelmora::ui {

void ImportWorker::start(std::function<void(std::stop_token)> job) {
    stopAndWait();
    m_thread = std::jthread([job = std::move(job)](std::stop_token stop) {
        const catalog::ClientThread clientThread;
        job(std::move(stop));
    });
}

void ImportWorker::stopAndWait() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

} // namespace quelmora::ui
