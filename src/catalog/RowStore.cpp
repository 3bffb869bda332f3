/*
 * Stores one row of a query result in its table and hands back the row as it now stands. Each call
 * makes a short-lived RowStore, which picks the target table from the set columns, then builds an
 * INSERT for a new row or an UPDATE for an existing one. The target has to be chosen first,
 * because the key search, the table name and the read-back all rest on it. The packet check comes
 * before execution, since it also sets the size of the pieces in which long values are sent. When
 * the result holds key columns of the table, the stored row is finally read again by them.
 */
#include "catalog/RowStore.h"

#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"

#include <algorithm>
#include <memory>
#include <mysql.h>
#include <string_view>

namespace quelmora::catalog {
namespace {

// Values up to this size travel inside the execute packet; larger ones in pieces of send_long_data.
constexpr std::size_t longDataThreshold = std::size_t{64} * 1024;
// The largest piece; checkPacketLimit lowers it when the server's limit is small.
constexpr std::size_t longDataPiece = std::size_t{1024} * 1024;

// Lets unique_ptr close the statement on every way out of execute, thrown errors included.
struct CloseStatement {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};

// The value is only a view, so the string behind it must outlive execute. The column is a position
// in m_columns, used to name the field in an error. Parameters stand in the order of the
// statement's question marks.
struct Parameter {
    std::size_t column;
    std::optional<std::string_view> value;
};

std::optional<std::string_view> viewOf(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

std::optional<std::string> copyOf(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

struct Execution {
    unsigned long long affectedRows;
    unsigned long long insertId;
};

// A backtick inside the name is doubled, so that it does not end the quoting: a`b becomes `a``b`.
std::string quoted(std::string_view identifier) {
    std::string text = "`";
    for (char c : identifier)
        text += c == '`' ? std::string("``") : std::string(1, c);
    return text + "`";
}

// An empty list gives an empty text, so a new row with nothing set reads "() VALUES ()", which
// MySQL takes as a row of defaults.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : std::string(separator)) + part;
    return text;
}

// Keeps references to the caller's data, so an object must not outlive the arguments it was made
// from; storeRow uses it within one expression.
class RowStore {
public:
    RowStore(Connection& connection, const std::string& queryName, const std::vector<Column>& columns,
             const SentProgress& progress)
        : m_connection(connection)
        , m_queryName(queryName)
        , m_columns(columns)
        , m_progress(progress) {}

    RowValues store(const std::optional<RowView>& original, RowValues& values,
                    const std::vector<bool>& assigned);

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw DatabaseError(m_queryName + ": " + message);
    }
    const Column& targetOf(const std::optional<RowView>& original, const std::vector<bool>& assigned) const;
    // Needs m_target, so it may be called only after store has set it. Database and table are both
    // compared, as tables in two databases can share a name.
    bool inTarget(const Column& column) const {
        return column.database == m_target->database && column.table == m_target->table;
    }
    std::string tableName() const { return quoted(m_target->database) + "." + quoted(m_target->table); }
    void checkPacketLimit(const std::vector<Parameter>& parameters);
    Execution execute(const std::string& statement, const std::vector<Parameter>& parameters);
    void readBack(RowValues& row, const std::vector<std::size_t>& keys,
                  const std::vector<bool>& sentAsLongData);

    Connection& m_connection;
    const std::string& m_queryName;
    const std::vector<Column>& m_columns;
    const SentProgress& m_progress;
    const Column* m_target = nullptr;
    std::size_t m_longDataPiece = longDataPiece;
};

const Column& RowStore::targetOf(const std::optional<RowView>& original,
                                 const std::vector<bool>& assigned) const {
    // The first set column decides the table, and the loop below holds the other set columns to
    // it. With nothing set, a new row goes to the table of the first column that has one.
    const auto firstSet = std::find(assigned.begin(), assigned.end(), true);
    if (firstSet == assigned.end()) {
        const auto fromTable = std::find_if(m_columns.begin(), m_columns.end(),
                                            [](const Column& c) { return !c.table.empty(); });
        if (original || fromTable == m_columns.end())
            fail("The row cannot be stored: its fields come from no table");
        return *fromTable;
    }
    const Column& target = m_columns[static_cast<std::size_t>(firstSet - assigned.begin())];
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!assigned[i])
            continue;
        if (m_columns[i].table.empty())
            fail("Field '" + m_columns[i].name + "' cannot be modified");
        if (m_columns[i].database != target.database || m_columns[i].table != target.table)
            fail("The row cannot be stored: its fields come from more than one table");
    }
    return target;
}

RowValues RowStore::store(const std::optional<RowView>& original, RowValues& values,
                          const std::vector<bool>& assigned) {
    // With nothing set, an UPDATE would have an empty SET list, so the original values are
    // returned as copies and the server is not asked.
    if (original && std::find(assigned.begin(), assigned.end(), true) == assigned.end()) {
        RowValues unchanged;
        for (const auto& value : *original)
            unchanged.push_back(copyOf(value));
        return unchanged;
    }
    m_target = &targetOf(original, assigned);

    // Positions in m_columns of the target's key columns. An empty list switches the search to all
    // original values and leaves out the read-back.
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (inTarget(m_columns[i]) && m_columns[i].isPrimaryKey)
            keys.push_back(i);

    std::vector<Parameter> parameters;
    std::vector<std::string> setColumns;
    // The set values go in first and the search values after them, matching the order of SET and
    // WHERE. Setting `name` in a row keyed by `id` gives SET `name`=? WHERE `id` <=> ?, with the
    // new name and then the old id.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!assigned[i])
            continue;
        setColumns.push_back(quoted(m_columns[i].originalName));
        parameters.push_back({i, viewOf(values[i])});
    }

    std::string statement;
    if (!original) {
        statement = "INSERT INTO " + tableName() + " (" + joined(setColumns, ",") + ") VALUES (" +
                    joined(std::vector<std::string>(setColumns.size(), "?"), ",") + ")";
    } else {
        // Without a key the row is found by every value it had, and at most that one row is changed.
        std::vector<std::string> conditions;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!inTarget(m_columns[i]) || !(keys.empty() || m_columns[i].isPrimaryKey))
                continue;
            // The operator <=> also matches NULL with NULL, where = would find no row. The
            // compared value is the original one, so a row whose key is being changed is still
            // found by its old key.
            conditions.push_back(quoted(m_columns[i].originalName) + " <=> ?");
            parameters.push_back({i, (*original)[i]});
        }
        for (auto& column : setColumns)
            column += "=?";
        statement = "UPDATE " + tableName() + " SET " + joined(setColumns, ",") + " WHERE " +
                    joined(conditions, " AND ") + (keys.empty() ? " LIMIT 1" : "");
    }

    // Has to precede execute: an oversized value is refused before anything is sent, and the piece
    // size is settled here.
    checkPacketLimit(parameters);
    const Execution done = execute(statement, parameters);
    if (original && done.affectedRows == 0)
        fail("The row to update was not found: another user has changed or deleted it");

    // The row as stored: the set values over the original ones. A long value is moved in last, once nothing
    // can fail any more, so that megabytes of picture text are not copied again.
    std::vector<bool> sentAsLongData(m_columns.size());
    RowValues stored(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // The same threshold as in execute: a set value of 65536 bytes is copied here, one of
        // 65537 is marked and moved at the end.
        sentAsLongData[i] = assigned[i] && values[i] && values[i]->size() > longDataThreshold;
        if (!assigned[i] && original)
            stored[i] = copyOf((*original)[i]);
        else if (assigned[i] && !sentAsLongData[i])
            stored[i] = values[i];
    }
    // A key the program gave is kept; only an empty auto-increment key takes the number the server
    // generated. Without it, readBack would lack a key value and give up.
    for (std::size_t key : keys)
        if (!stored[key] && m_columns[key].isAutoIncrement && done.insertId != 0)
            stored[key] = std::to_string(done.insertId);
    if (!keys.empty())
        readBack(stored, keys, sentAsLongData);
    // The read-back above can still throw, and until this point `values` has not been touched.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (sentAsLongData[i])
            stored[i] = std::move(values[i]);
    return stored;
}

void RowStore::checkPacketLimit(const std::vector<Parameter>& parameters) {
    // A limit of 0 means no check, and the piece size stays at its default.
    const std::uint64_t limit = m_connection.packetLimit();
    if (limit == 0)
        return;
    for (const Parameter& parameter : parameters) {
        const std::size_t size = parameter.value ? parameter.value->size() : 0;
        if (size > limit)
            fail("The picture is too large for the server's limit: the value of '" +
                 m_columns[parameter.column].name + "' has " + std::to_string(size) +
                 " bytes, and the server accepts at most " + std::to_string(limit) +
                 " bytes (max_allowed_packet)");
    }
    // Half the limit leaves room for the packet's own header. A limit of 1 MiB gives pieces of 512
    // KiB; one of 16 MiB would give 8 MiB and is cut to 1 MiB.
    m_longDataPiece = std::clamp<std::size_t>(limit / 2, 512, longDataPiece);
}

Execution RowStore::execute(const std::string& statement, const std::vector<Parameter>& parameters) {
    MYSQL* db = m_connection.handle();
    std::unique_ptr<MYSQL_STMT, CloseStatement> prepared(mysql_stmt_init(db));
    if (!prepared)
        m_connection.raiseLastError();
    // Errors of a prepared statement are kept on its own handle, not on the connection's, so
    // number and text are taken from there.
    const auto raise = [&] {
        m_connection.raiseError(mysql_stmt_errno(prepared.get()), mysql_stmt_error(prepared.get()));
    };
    if (mysql_stmt_prepare(prepared.get(), statement.data(), statement.size()) != 0)
        raise();

    // The binds point into the callers' strings without copying them, so those strings must stay
    // unchanged until the statement has been executed.
    std::vector<MYSQL_BIND> binds(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        MYSQL_BIND& bind = binds[i];
        bind = MYSQL_BIND{};
        const auto& value = parameters[i].value;
        if (!value) {
            bind.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        bind.buffer_type = MYSQL_TYPE_STRING;
        // A longer value gets its type but no buffer, because its bytes follow through
        // mysql_stmt_send_long_data, which must come after the bind and before the execute.
        if (value->size() <= longDataThreshold) {
            bind.buffer = const_cast<char*>(value->data());
            bind.buffer_length = value->size();
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(prepared.get(), binds.data()) != 0)
        raise();
    // Only the long values count towards the total, so the last progress call reports sent equal
    // to total.
    std::size_t total = 0;
    for (const Parameter& parameter : parameters)
        if (parameter.value && parameter.value->size() > longDataThreshold)
            total += parameter.value->size();
    std::size_t sent = 0;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& value = parameters[i].value;
        if (!value || value->size() <= longDataThreshold)
            continue;
        // The last piece is whatever remains: with pieces of 1 MiB, a value of 2.5 MiB goes as 1,
        // 1 and 0.5 MiB.
        for (std::size_t offset = 0; offset < value->size(); offset += m_longDataPiece) {
            const std::size_t piece = std::min(m_longDataPiece, value->size() - offset);
            if (mysql_stmt_send_long_data(prepared.get(), static_cast<unsigned>(i), value->data() + offset,
                                          piece))
                raise();
            sent += piece;
            if (m_progress)
                m_progress(sent, total);
        }
    }
    if (mysql_stmt_execute(prepared.get()) != 0)
        raise();
    // Both numbers are read here because the statement is closed on return.
    return {mysql_stmt_affected_rows(prepared.get()), mysql_stmt_insert_id(prepared.get())};
}

// Reads the stored row again by its key, so that the query holds what the table holds (defaults included).
// A long value (a picture's text) is stored as sent: reading megabytes back would only copy them again.
void RowStore::readBack(RowValues& row, const std::vector<std::size_t>& keys,
                        const std::vector<bool>& sentAsLongData) {
    std::vector<std::string> conditions;
    for (std::size_t key : keys) {
        // A key value still unknown, such as one filled in by a column default, leaves nothing to
        // search by; the row then stays as store put it together.
        if (!row[key])
            return;
        conditions.push_back(quoted(m_columns[key].originalName) + "='" + m_connection.escape(*row[key]) +
                             "'");
    }
    // Maps each selected cell back to its place in the row: if columns 0 and 2 are selected, cell
    // 1 belongs to row[2].
    std::vector<std::size_t> fromTable;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!inTarget(m_columns[i]) || sentAsLongData[i])
            continue;
        fromTable.push_back(i);
        names.push_back(quoted(m_columns[i].originalName));
    }
    const auto result = runStatement(m_connection, "SELECT " + joined(names, ",") + " FROM " + tableName() +
                                                       " WHERE " + joined(conditions, " AND "));
    // Unless exactly one row comes back, the values put together by store are kept.
    if (!result || result->rows.rowCount() != 1)
        return;
    for (std::size_t i = 0; i < fromTable.size(); ++i) {
        const auto value = result->rows.cell(0, i);
        row[fromTable[i]] = value ? std::optional<std::string>(*value) : std::nullopt;
    }
}

} // namespace

RowValues storeRow(Connection& connection, const PendingRow& row, const SentProgress& progress) {
    return RowStore(connection, row.queryName, row.columns, progress)
        .store(row.original, row.values, row.assigned);
}

} // namespace quelmora::catalog
