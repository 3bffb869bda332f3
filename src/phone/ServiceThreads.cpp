/*
 * Runs a fixed number of threads over one queue of tasks. The mutex guards the queue and the
 * ending flag, and the condition variable wakes threads for a change in either. Each thread builds
 * its own connection before its first task and publishes it in a thread_local pointer, through
 * which code running inside a task reaches it.
 */
#include "phone/ServiceThreads.h"

#include "catalog/ClientThread.h"

#include <stdexcept>

namespace quelmora::phone {
namespace {

thread_local catalog::Connection* currentConnection = nullptr;

} // namespace

ServiceThreads::ServiceThreads(std::size_t count, catalog::ConnectionSettings settings)
    : m_settings(std::move(settings)) {
    // The threads start in the body, once every member that serve() uses is initialised.
    for (std::size_t i = 0; i < count; ++i)
        m_threads.emplace_back([this] { serve(); });
}

ServiceThreads::~ServiceThreads() {
    shutdown();
}

void ServiceThreads::enqueue(std::function<void()> task) {
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
}

void ServiceThreads::shutdown() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that a thread about to wait cannot miss the notice.
        m_ending = true;
    }
    m_changed.notify_all();
    // The joinable() test lets the destructor call this again after an earlier shutdown.
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

catalog::Connection& ServiceThreads::threadConnection() {
    if (!currentConnection)
        throw std::logic_error("the catalogue connection of a service thread, asked for elsewhere");
    return *currentConnection;
}

void ServiceThreads::serve() {
    // The client library's state for this thread outlives the connection, which is closed first.
    const catalog::ClientThread client;
    catalog::Connection connection(m_settings);
    currentConnection = &connection;
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
            // Awake with an empty queue means ending; while tasks remain they are still run.
            if (m_tasks.empty())
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The library's task serves one connection and closes it; what it raises is its own to report.
        task();
    }
    currentConnection = nullptr;
}

} // namespace quelmora::phone
