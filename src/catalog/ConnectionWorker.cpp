#include "catalog/ConnectionWorker.h"

#include "catalog/ClientThread.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quelmora::catalog {
namespace {

// Makes `connection` afresh (it connects on first use) when there is none, when it must be renewed, or when
// it was made with other settings.
void keepConnectionFor(std::optional<Connection>& connection, const ConnectionSettings& settings,
                       bool renews) {
    if (!connection || renews || connection->settings() != settings)
        connection.emplace(settings);
}

// The id that names the job's statements to the server, taken after a round trip on the connection that will
// run them: an id kept from before may have passed to another client when the server restarted behind a
// silent link. 0 when the connection is lost or the server cannot be reached: the failure is the job's own
// to meet, and its statement is never named.
unsigned long liveServerThreadIdOf(Connection& connection) {
    try {
        return connection.liveServerThreadId();
    } catch (const DatabaseError&) {
        return 0;
    }
}

// How long after a job ended its connection's id is taken as confirmed by that job's round trips: a server
// takes longer than this to stop, start again and hand the id to another client (its start alone takes 0.3 s
// or more on this machine kind), and typing asks for jobs more often.
constexpr std::chrono::milliseconds confirmedByLastJob{250};

// The id that names the next job's statements to the server, for a worker that stops overtaken jobs: taken
// without a round trip when the connection ended a job a moment ago, otherwise as liveServerThreadIdOf takes
// it. A worker that never stops a job names none: its connection is only made here, when it has none, so that
// the connect happens while the worker is known to wait on the network.
unsigned long idToNameNextJob(Connection& connection, ConnectionWorker::Overtaken overtaken,
                              std::chrono::steady_clock::time_point lastJobEnded) {
    if (overtaken == ConnectionWorker::Overtaken::RunsOn) {
        if (!connection.isConnected())
            liveServerThreadIdOf(connection);
        return 0;
    }
    if (connection.isConnected() && std::chrono::steady_clock::now() - lastJobEnded < confirmedByLastJob)
        return connection.serverThreadId();
    return liveServerThreadIdOf(connection);
}

// Waits for `thread` to end, or lets it end alone when it waits on the network.
void endThread(std::thread& thread, bool waitsOnTheNetwork) {
    if (!thread.joinable())
        return;
    if (waitsOnTheNetwork)
        thread.detach();
    else
        thread.join();
}

} // namespace

struct ConnectionWorker::State {
    explicit State(Overtaken overtakenJobs)
        : m_overtaken(overtakenJobs) {}

    struct Asked {
        ConnectionSettings settings;
        Job job;
    };
    void work();
    void stopOvertaken();
    // Asks the stopping thread to stop the running statement, if there is one; the lock is held.
    void stopRunning();

    const Overtaken m_overtaken;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Asked> m_next;
    ConnectionSettings m_lastSettings;
    // The server's id for the connection of the job running, taken after a round trip on it just before the
    // job; 0 while none runs, and when that connection could not be made.
    unsigned long m_runningOn = 0;
    // While the worker makes or checks its connection before a job.
    bool m_checking = false;
    bool m_stopAsked = false;
    bool m_stopping = false;
    bool m_ending = false;
    bool m_workerRenews = false;
    bool m_stopperRenews = false;
};

ConnectionWorker::ConnectionWorker(Overtaken overtaken)
    : m_state(std::make_shared<State>(overtaken))
    , m_worker([state = m_state] { state->work(); }) {
    if (overtaken == Overtaken::IsStopped)
        m_stopper = std::thread([state = m_state] { state->stopOvertaken(); });
}

ConnectionWorker::~ConnectionWorker() {
    bool workerWaits = false;
    bool stopperWaits = false;
    {
        const std::lock_guard lock(m_state->m_mutex);
        m_state->m_ending = true;
        m_state->m_next.reset();
        m_state->stopRunning();
        workerWaits = m_state->m_checking;
        stopperWaits = m_state->m_stopping;
    }
    m_state->m_changed.notify_all();
    endThread(m_worker, workerWaits);
    endThread(m_stopper, stopperWaits);
}

void ConnectionWorker::ask(ConnectionSettings settings, Job job) {
    {
        const std::lock_guard lock(m_state->m_mutex);
        m_state->m_lastSettings = settings;
        m_state->m_next = State::Asked{std::move(settings), std::move(job)};
        m_state->stopRunning();
    }
    m_state->m_changed.notify_all();
}

void ConnectionWorker::renewConnection() {
    const std::lock_guard lock(m_state->m_mutex);
    m_state->m_workerRenews = true;
    m_state->m_stopperRenews = true;
}

void ConnectionWorker::State::stopRunning() {
    if (m_overtaken == Overtaken::IsStopped && m_runningOn != 0)
        m_stopAsked = true;
}

void ConnectionWorker::State::work() {
    const ClientThread client;
    std::optional<Connection> connection;
    std::chrono::steady_clock::time_point lastJobEnded;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ending || (m_next && !m_stopping); });
        if (m_ending)
            break;
        Asked asked = std::move(*m_next);
        m_next.reset();
        const bool renews = std::exchange(m_workerRenews, false);
        m_checking = true;
        lock.unlock();

        keepConnectionFor(connection, asked.settings, renews);
        const unsigned long liveId = idToNameNextJob(*connection, m_overtaken, lastJobEnded);
        lock.lock();
        m_checking = false;
        if (m_ending)
            break;
        // Overtaken while its connection was checked: it gives way, as a job waiting for its turn does.
        if (m_next)
            continue;
        m_runningOn = liveId;
        lock.unlock();
        try {
            asked.job(*connection);
        } catch (...) {
        }
        // A connection the job found lost is closed by then, and the next job's connects afresh.
        lastJobEnded = std::chrono::steady_clock::now();
        lock.lock();
        m_runningOn = 0;
        m_stopAsked = false;
    }
}

void ConnectionWorker::State::stopOvertaken() {
    const ClientThread client;
    std::optional<Connection> connection;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ending || m_stopAsked; });
        if (!m_stopAsked)
            break;
        m_stopAsked = false;
        m_stopping = true;
        const unsigned long overtaken = m_runningOn;
        keepConnectionFor(connection, m_lastSettings, std::exchange(m_stopperRenews, false));
        lock.unlock();
        try {
            // A statement that ended meanwhile leaves its connection idle, and the server keeps nothing of
            // a stop asked for then.
            runStatement(*connection, "KILL QUERY " + std::to_string(overtaken));
        } catch (...) {
            // Gone already, or the server cannot be reached: the job ends on its own either way.
        }
        lock.lock();
        m_stopping = false;
        lock.unlock();
        m_changed.notify_all();
    }
}

} // namespace quelmora::catalog
