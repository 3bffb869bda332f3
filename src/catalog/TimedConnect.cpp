/*
 * Runs a blocking database connect on a detached thread while the caller waits for a limited time.
 * Both sides share one Attempt, whose mutex settles which of them owns the connection handle
 * afterwards.
 */
#include "catalog/TimedConnect.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <mysql.h>
#include <thread>

namespace quelmora::catalog {
namespace {

// What the connecting thread and the waiting caller share; the last of them to let go frees it.
struct Attempt {
    // Guards the three flags below. Because done and abandoned are set and read under it, exactly
    // one side ends up responsible for `db`.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    bool connected = false;
};

} // namespace

ConnectOutcome connectWithin(st_mysql* db, const ConnectTarget& target, std::chrono::seconds limit) {
    auto attempt = std::make_shared<Attempt>();
    // The target is copied into the thread, since after a time-out the caller's own may be gone
    // while the connect still runs.
    std::thread([attempt, db, target] {
        mysql_thread_init();
        // A null password lets the option file's password stand.
        const bool connected =
            mysql_real_connect(db, target.server.c_str(), target.user.c_str(), nullptr,
                               target.database.c_str(), target.port, nullptr, target.flags) != nullptr;
        bool abandoned = false;
        {
            // Publishing the result and reading abandoned happen under one lock; apart, a time-out
            // in between could leave `db` with no one to close it.
            const std::lock_guard lock(attempt->mutex);
            attempt->done = true;
            attempt->connected = connected;
            abandoned = attempt->abandoned;
        }
        attempt->finished.notify_one();
        if (abandoned)
            mysql_close(db);
        mysql_thread_end();
    }).detach();

    std::unique_lock lock(attempt->mutex);
    constexpr std::chrono::seconds clientsOwnTimeOutFirst{1};
    // The extra second lets the client's own time-out report first: a limit of 10 seconds waits up
    // to 11. The predicate also covers a connect that finished before the wait began.
    if (!attempt->finished.wait_for(lock, limit + clientsOwnTimeOutFirst, [&] { return attempt->done; })) {
        attempt->abandoned = true;
        return ConnectOutcome::TimedOut;
    }
    return attempt->connected ? ConnectOutcome::Connected : ConnectOutcome::Failed;
}

} // namespace quelmora::catalog
