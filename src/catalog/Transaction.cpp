#include "catalog/Transaction.h"

#include "catalog/Connection.h"
#include "catalog/Result.h"

namespace quelmora::catalog {

Transaction::Transaction(Connection& connection)
    : m_connection(connection) {
    runStatement(m_connection, "start transaction");
}

Transaction::~Transaction() {
    if (!m_open || !m_connection.isConnected())
        return;
    try {
        runStatement(m_connection, "rollback");
    } catch (...) {
        // The session is gone or unusable; the server rolls the transaction back with it.
    }
}

void Transaction::commit() {
    m_open = false;
    runStatement(m_connection, "commit");
}

} // namespace quelmora::catalog
