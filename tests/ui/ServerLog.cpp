/*
 * Every count is a fresh SQL query on the server's log table through the borrowed admin
 * connection, so nothing is cached here and `clear()` sets where counting starts.
 */
#include "ServerLog.h"

#include "seed/SeedConnection.h"

namespace quelmora::test {
namespace {

// Both patterns are anchored at the statement's start, so the log's own `SELECT COUNT(*)` and
// `SELECT argument` queries are not counted as searches.
constexpr const char* searchStatements =
    " FROM mysql.general_log WHERE command_type='Query' AND (argument LIKE 'select * from cadprod%where ( "
    "descricao like%' OR argument LIKE 'select cadprod.*,fotoproduto.codigo from cadprod%')";

} // namespace

ServerLog::ServerLog(seed::SeedConnection& admin)
    : m_admin(admin) {
    turnOn();
    clear();
}

void ServerLog::turnOn() {
    m_admin.execute("SET GLOBAL log_output='TABLE'");
    m_admin.execute("SET GLOBAL general_log=1");
}

void ServerLog::clear() {
    m_admin.execute("TRUNCATE TABLE mysql.general_log");
}

int ServerLog::searches() {
    return std::stoi(m_admin.scalar(std::string("SELECT COUNT(*)") + searchStatements));
}

int ServerLog::statementsStartingWith(const std::string& start) {
    // `LEFT` compares literally, where `LIKE` would treat % and _ as wildcards: "KILL" becomes
    // `LEFT(argument, 4) = 'KILL'`.
    return std::stoi(m_admin.scalar(
        "SELECT COUNT(*) FROM mysql.general_log WHERE command_type='Query' AND LEFT(argument, " +
        std::to_string(start.size()) + ") = '" + start + "'"));
}

int ServerLog::statementsOn(unsigned long threadId) {
    return std::stoi(
        m_admin.scalar("SELECT COUNT(*) FROM mysql.general_log WHERE command_type='Query' AND thread_id=" +
                       std::to_string(threadId)));
}

std::string ServerLog::lastSearch() {
    return m_admin.scalar(std::string("SELECT argument") + searchStatements +
                          " ORDER BY event_time DESC LIMIT 1");
}

} // namespace quelmora::test
