#include "catalog/ConnectionWorker.h"

#include "catalog/ClientThread.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"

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

} // namespace

ConnectionWorker::ConnectionWorker(Overtaken overtaken)
    : m_overtaken(overtaken)
    , m_worker([this] { work(); }) {
    if (m_overtaken == Overtaken::IsStopped)
        m_stopper = std::thread([this] { stopOvertaken(); });
}

ConnectionWorker::~ConnectionWorker() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_next.reset();
        stopRunning();
    }
    m_changed.notify_all();
    m_worker.join();
    if (m_stopper.joinable())
        m_stopper.join();
}

void ConnectionWorker::ask(ConnectionSettings settings, Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_lastSettings = settings;
        m_next = Asked{std::move(settings), std::move(job)};
        stopRunning();
    }
    m_changed.notify_all();
}

void ConnectionWorker::renewConnection() {
    const std::lock_guard lock(m_mutex);
    m_workerRenews = true;
    m_stopperRenews = true;
}

void ConnectionWorker::stopRunning() {
    if (m_overtaken == Overtaken::IsStopped && m_runningOn != 0)
        m_stopAsked = true;
}

void ConnectionWorker::work() {
    const ClientThread client;
    std::optional<Connection> connection;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ending || (m_next && !m_stopping); });
        if (m_ending)
            break;
        Asked asked = std::move(*m_next);
        m_next.reset();
        const bool renews = std::exchange(m_workerRenews, false);
        lock.unlock();

        keepConnectionFor(connection, asked.settings, renews);
        const unsigned long liveId = liveServerThreadIdOf(*connection);
        lock.lock();
        // Overtaken while its connection was checked: it gives way, as a job waiting for its turn does.
        if (m_next)
            continue;
        m_runningOn = liveId;
        lock.unlock();
        try {
            asked.job(*connection);
        } catch (...) {
        }
        lock.lock();
        m_runningOn = 0;
        m_stopAsked = false;
    }
}

void ConnectionWorker::stopOvertaken() {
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
