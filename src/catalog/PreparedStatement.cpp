/*
 * Prepares one MySQL statement and runs it with typed values. The constructor creates and prepares
 * the handle; execute then binds the values, streams the long texts and runs the statement, an
 * order the client library requires. A failed call raises its error through the connection.
 */
#include "catalog/PreparedStatement.h"

#include "catalog/Connection.h"

#include <algorithm>
#include <mysql.h>
#include <string>
#include <vector>

namespace quelmora::catalog {
namespace {

// Long text goes to the server in pieces of this size: each piece is one packet of the protocol.
constexpr std::size_t longDataPiece = std::size_t{1} << 20;

} // namespace

void PreparedStatement::Close::operator()(st_mysql_stmt* statement) const noexcept {
    mysql_stmt_close(statement);
}

// The handle belongs to m_statement before the prepare, so it is closed even when a failed prepare
// throws out of the constructor and the destructor never runs.
PreparedStatement::PreparedStatement(Connection& connection, const Statement& statement)
    : m_connection(connection)
    , m_statement(mysql_stmt_init(connection.handle())) {
    if (!m_statement)
        m_connection.raiseLastError();
    const std::string& text = statement.text();
    if (mysql_stmt_prepare(m_statement.get(), text.data(), text.size()) != 0)
        raiseStatementError();
}

PreparedStatement::~PreparedStatement() = default;

std::uint64_t PreparedStatement::execute(std::span<const StatementValue> values) {
    std::vector<MYSQL_BIND> binds(values.size());
    // The binds point into this vector until the statement has run, so it gets its full size here
    // and must not grow afterwards.
    std::vector<long long> integers(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        MYSQL_BIND& bind = binds[i];
        if (const auto* integer = std::get_if<std::int64_t>(&values[i])) {
            integers[i] = *integer;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &integers[i];
        } else if (std::holds_alternative<std::string_view>(values[i])) {
            // No buffer is set: this type lets the bytes follow through mysql_stmt_send_long_data,
            // which must come after the bind and before the execute.
            bind.buffer_type = MYSQL_TYPE_LONG_BLOB;
        } else {
            bind.buffer_type = MYSQL_TYPE_NULL;
        }
    }
    if (mysql_stmt_bind_param(m_statement.get(), binds.data()) != 0)
        raiseStatementError();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto* text = std::get_if<std::string_view>(&values[i]);
        if (!text)
            continue;
        const unsigned marker = static_cast<unsigned>(i);
        // An empty text must still be sent once, or the server takes the value for NULL.
        std::size_t sent = 0;
        // A text of 2.5 MiB goes as pieces of 1, 1 and 0.5 MiB. An empty one makes a single call
        // with zero bytes, which is why the test stands at the end.
        do {
            const std::size_t piece = std::min(longDataPiece, text->size() - sent);
            if (mysql_stmt_send_long_data(m_statement.get(), marker, text->data() + sent, piece) != 0)
                raiseStatementError();
            sent += piece;
        } while (sent < text->size());
    }
    if (mysql_stmt_execute(m_statement.get()) != 0)
        raiseStatementError();
    return mysql_stmt_affected_rows(m_statement.get());
}

std::uint64_t PreparedStatement::insertId() const {
    return mysql_stmt_insert_id(m_statement.get());
}

// The library keeps these errors on the statement handle, so they are read from there and not from
// the connection.
void PreparedStatement::raiseStatementError() {
    m_connection.raiseError(mysql_stmt_errno(m_statement.get()), mysql_stmt_error(m_statement.get()));
}

} // namespace quelmora::catalog
