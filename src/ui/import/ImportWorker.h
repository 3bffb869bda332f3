#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace quelmora::ui {

// The import job's thread for its long jobs (scan and plan, run, undo): one job at a time, on a thread
// that may open catalogue connections of its own. A job hands what it finds to the GUI thread by queued
// calls and touches no widget. The owner that receives those calls destroys the worker first: it asks the
// job to stop and waits for it.
class ImportWorker {
public:
    ImportWorker() = default;
    ImportWorker(const ImportWorker&) = delete;
    ImportWorker& operator=(const ImportWorker&) = delete;
    ~ImportWorker() { stopAndWait(); }

    // Runs `job` on the worker's thread, after the job before it (if any) has ended.
    void start(std::function<void(std::stop_token)> job);
    // Asks the job under way to stop at its next stopping point; returns at once.
    void requestStop() { m_thread.request_stop(); }
    // Asks the job to stop and waits until its thread has ended.
    void stopAndWait();

private:
    std::jthread m_thread;
};

} // namespace quelmora::ui
