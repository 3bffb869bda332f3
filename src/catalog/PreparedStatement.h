#pragma once

#include "catalog/Statement.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

struct st_mysql_stmt;

namespace quelmora::catalog {

class Connection;

// A value for one marker of a prepared statement. Text is sent in pieces after the statement, never copied
// into it, so that a picture of megabytes costs no escaped copy; it goes as a binary string, whose bytes a
// text column stores unconverted. NULL is std::monostate.
using StatementValue = std::variant<std::monostate, std::int64_t, std::string_view>;

// A statement prepared on the connection's current session (connecting when needed), run with values bound
// to its markers. The statement belongs to that session: a connection lost and made again needs a new one.
class PreparedStatement {
public:
    PreparedStatement(Connection& connection, const Statement& statement);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Runs the statement with `values`, one for each marker in order, and returns the rows it changed.
    // Raises the client's or the server's error (a lost server closes the connection, as any statement does).
    std::uint64_t execute(std::span<const StatementValue> values);
    // The AUTO_INCREMENT value the last execute gave a row it inserted.
    std::uint64_t insertId() const;

private:
    [[noreturn]] void raiseStatementError();

    struct Close {
        void operator()(st_mysql_stmt* statement) const noexcept;
    };
    Connection& m_connection;
    std::unique_ptr<st_mysql_stmt, Close> m_statement;
};

} // namespace quelmora::catalog
