#pragma once

#include <chrono>
#include <string>

struct st_mysql;

namespace quelmora::catalog {

struct ConnectTarget {
    std::string server;
    std::string user;
    std::string database;
    unsigned port = 0;
    unsigned long flags = 0;
};

enum class ConnectOutcome { Connected, Failed, TimedOut };

// Connects `db`, set up with its options, as mysql_real_connect does, on a thread of its own, and waits at
// most `limit` for it. The client's own connect time-out does not cover finding the server's address, which a
// resolver that does not answer stretches far past it. Connected and Failed leave `db` with the caller,
// Failed with the client's error on it. TimedOut leaves the attempt to go on alone: its thread closes `db`
// when the client returns, and the caller must not touch `db` again.
ConnectOutcome connectWithin(st_mysql* db, const ConnectTarget& target, std::chrono::seconds limit);

} // namespace quelmora::catalog
