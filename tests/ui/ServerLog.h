#pragma once

#include <string>

namespace quelmora::seed {
class SeedConnection;
}

namespace quelmora::test {

// What the private server received, from its general log: turned on here, kept in mysql.general_log.
class ServerLog {
public:
    explicit ServerLog(seed::SeedConnection& admin);

    // Turns the log on, as the server forgets it when it restarts.
    void turnOn();

    void clear();
    // The product searches received since the last clear().
    int searches();
    // The statements received since the last clear() that begin with `start` (a constant of the test's).
    int statementsStartingWith(const std::string& start);
    // The statements received since the last clear() on the connection the server names `threadId`.
    int statementsOn(unsigned long threadId);
    // The statement of the last product search received.
    std::string lastSearch();

private:
    seed::SeedConnection& m_admin;
};

} // namespace quelmora::test
