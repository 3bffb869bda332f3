#pragma once

#include "catalog/Connection.h"

#include <functional>
#include <memory>
#include <thread>

namespace quelmora::catalog {

// A thread of the program's own with a connection of its own, on which work runs one job at a time, the
// newest asked for: a job waiting for its turn gives way to a newer one. A worker made to stop overtaken
// statements also asks the server, from a second connection, to stop the statement of a job that a newer
// one overtakes (KILL QUERY), so that the server does not go on working for an answer nobody wants; the job
// then ends with the server's "interrupted" error. The next job starts only once that request is answered,
// so that it can never stop the next job's statement; and the id the request names is confirmed on the job's
// own connection just before it starts, or by the job before it a moment earlier, so that it never names
// another client's connection.
// A thread with the blocking client, rather than the client's non-blocking calls on the window's thread: the
// connections, statements and errors are the catalogue's own, unchanged, and the work that follows a
// statement (fetching every row, decoding a photo) leaves the window's thread too.
class ConnectionWorker {
public:
    // A job runs on the worker's thread and hands on its outcome itself; what it raises is dropped.
    using Job = std::function<void(Connection&)>;
    enum class Overtaken { RunsOn, IsStopped };

    explicit ConnectionWorker(Overtaken overtaken);
    // A job waiting for its turn is dropped, a running statement is stopped as an overtaken one would be, and
    // the threads end after the running job, closing their connections. A thread that is connecting, or
    // checking its connection before a job, is not waited for: it ends alone once the client returns,
    // running no job.
    ~ConnectionWorker();
    ConnectionWorker(const ConnectionWorker&) = delete;
    ConnectionWorker& operator=(const ConnectionWorker&) = delete;

    // Runs `job` next, on a connection made with `settings` (the worker's connection is made again when they
    // differ from those of the last job).
    void ask(ConnectionSettings settings, Job job);
    // The next job runs on a new connection: the server was found lost by another connection of the
    // program, or that connection was closed on purpose, and the worker's own may be stale.
    void renewConnection();

private:
    struct State;

    // Shared with the threads, which outlive the worker when it is destroyed while they wait on the network.
    std::shared_ptr<State> m_state;
    std::thread m_worker;
    std::thread m_stopper;
};

} // namespace quelmora::catalog
