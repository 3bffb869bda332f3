#pragma once

#include "catalog/Connection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace quelmora::phone {

// The threads that serve the phones' connections, one connection at a time each, as the HTTP library hands
// them over. Each thread has a catalogue connection of its own (made on its first use), which the requests it
// serves reach through threadConnection(). The number of threads bounds the connections served at once;
// more wait their turn.
class ServiceThreads : public httplib::TaskQueue {
public:
    ServiceThreads(std::size_t count, catalog::ConnectionSettings settings);
    ~ServiceThreads() override;
    ServiceThreads(const ServiceThreads&) = delete;
    ServiceThreads& operator=(const ServiceThreads&) = delete;

    void enqueue(std::function<void()> task) override;
    // Runs the tasks already handed over, then ends the threads.
    void shutdown() override;

    // The catalogue connection of the calling service thread. Only on a service thread.
    static catalog::Connection& threadConnection();

private:
    void serve();

    const catalog::ConnectionSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace quelmora::phone
