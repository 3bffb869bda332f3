#pragma once

namespace quelmora::catalog {

class Connection;

// A transaction on the connection, begun when made: commit() makes its changes last; one not committed is
// rolled back when it ends (an error of that rollback is dropped: the server rolls back a lost session
// itself).
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Raises the server's error; a lost server leaves it unknown whether the changes were made.
    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace quelmora::catalog
