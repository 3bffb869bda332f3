#pragma once

#include "catalog/Column.h"
#include "catalog/Field.h"
#include "catalog/PendingRowCopy.h"
#include "catalog/Result.h"
#include "catalog/RowSet.h"
#include "catalog/RowStore.h"
#include "catalog/Statement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora::catalog {

class Connection;
class DataSource;
enum class DataChange;

enum class QueryState { Closed, Browse, Edit, Insert };

// A statement on the catalogue connection and the whole of its result, fetched at opening, with a current
// row. Its errors start with its name: "qryLista: Field 'ean13' not found".
class Query {
public:
    // A query that makes one field per column of each result, named after the column.
    Query(Connection& connection, std::string name);
    // A query with a fixed field set: these are its only fields, and every opening checks each against its
    // column in the result (found without regard to case) and fails when one is missing or of another kind.
    Query(Connection& connection, std::string name, std::vector<FieldDefinition> fixedFields);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& name() const noexcept { return m_name; }

    void clearStatement();
    void appendLine(std::string_view line);
    // Replaces the statement's lines with those of `statement`.
    void setStatement(Statement statement);
    // The lines in the order appended, joined with CR LF.
    const std::string& statement() const noexcept { return m_statement.text(); }

    // Connects when needed, runs the statement, fetches every row, binds the fields and makes the first row
    // current, then notifies the data sources. A failure before the notification leaves the query closed; an
    // error raised by an observer leaves through open() with the query open. Does nothing when open.
    void open();
    // Opens as open() does, on the result of its statement fetched by another connection to the same
    // catalogue (nullopt when the statement gave no result set).
    void open(std::optional<Result> fetched);
    // Closes the query, discarding a pending edit or insert. Does nothing when closed.
    void close();
    // Runs the statement again and returns to the row that was current, found by the table's key, or to the
    // first row when that row is gone (or the result has no key). A pending change is stored first.
    void refresh();
    // Refreshes as refresh() does, on the result of its statement fetched by another connection to the same
    // catalogue. A pending change is stored first, though the other connection read without it: it serves a
    // query that is only read, as the list is.
    void refresh(std::optional<Result> fetched);

    QueryState state() const noexcept { return m_state; }
    bool isOpen() const noexcept { return m_state != QueryState::Closed; }
    // The rows of the result; 0 when closed. A row being inserted counts once it is stored.
    int recordCount() const noexcept { return isOpen() ? static_cast<int>(m_rows.rowCount()) : 0; }
    // The current row's index, -1 when there is none (closed, or an empty result).
    int currentRow() const noexcept { return m_current; }
    bool hasCurrentRow() const noexcept { return m_current >= 0; }
    // Makes `row` current (a pending change is stored first) and notifies the data sources when it moved.
    // `row` numbers the rows as they are before the pending change is stored: a stored insert that comes
    // before it does not make another row current.
    void moveTo(int row);
    // Makes current the first row whose field `fieldName` equals `value`, converted to the field's kind (a
    // number column compares as a number, text as whole, case-sensitive text). Returns whether one was found;
    // when none is, the current row stays.
    bool locate(std::string_view fieldName, std::string_view value);

    // Raises "<name>: Field '<fieldName>' not found" when no field has that name (without regard to case).
    Field& fieldByName(std::string_view fieldName);
    std::size_t fieldCount() const noexcept { return m_fields.size(); }
    Field& field(std::size_t index) { return *m_fields.at(index); }

    // Edits the current row; on an empty result, inserts instead. A pending edit or insert stays pending.
    void edit();
    // Starts a new, empty row. A pending edit or insert stays pending.
    void insert();
    // Stores the row being edited or inserted: an inserted row is added with the fields set (the table's
    // other columns take their defaults); an edited row is updated in place, found by the table's key or, for
    // a table without one, by all of its original values. Afterwards the query is in browse state on the
    // stored row as the database holds it (with its new key). Does nothing in browse state. On failure the
    // query stays in edit or insert state with its values.
    void post();
    // Stores the row as post() does, the row's statements run by `storing` (storeRow on a connection of its
    // choosing), while the query stays as it is; what `storing` raises leaves through this call, the query
    // still in edit or insert state. Until `storing` returns, nothing else may use the query.
    using RowStoring = std::function<RowValues(const PendingRow& row)>;
    void post(const RowStoring& storing);
    // The row being edited or inserted, copied, so that it can be stored while the query goes on (post with a
    // storing that hands back the stored row then ends the change, when the query still holds it). Raises
    // when there is none.
    PendingRowCopy pendingRowCopy() const;
    // Discards a pending edit or insert.
    void cancel();

private:
    friend class Field;
    friend class DataSource;

    [[noreturn]] void raise(const std::string& message) const;
    void requireOpen() const;
    void readResult(std::optional<Result> fetched);
    void bindFields();
    int rowWithKey(const RowValues& keyRow) const;
    void finishPendingChange();
    void notify(DataChange change);
    std::optional<std::string_view> value(int row, int column) const;
    std::optional<std::string_view> currentValue(int column) const;
    void setValue(int column, std::string text);

    Connection& m_connection;
    std::string m_name;
    Statement m_statement;
    bool m_hasFixedFields;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Column> m_columns;
    RowSet m_rows;
    QueryState m_state = QueryState::Closed;
    int m_current = -1;
    RowValues m_pending;
    std::vector<bool> m_assigned;
    std::vector<DataSource*> m_dataSources;
};

} // namespace quelmora::catalog
