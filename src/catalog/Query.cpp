/*
 * Runs a statement, keeps its whole result in memory, and lets callers move over the rows and
 * change one at a time. Opening and refreshing both go through readResult, which takes over the
 * columns and rows and has bindFields point the fields at them. edit and insert fill m_pending and
 * m_assigned, setValue changes them, and post hands them to a storing function and puts the row it
 * returns into m_rows. Moving, locating and refreshing first call finishPendingChange, because the
 * pending values belong to the row that is current.
 */
#include "catalog/Query.h"

#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"
#include "catalog/RowStore.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace quelmora::catalog {
namespace {

// These are the kinds that setValue checks and locate compares as numbers; Float and Decimal
// values are treated as text there.
bool isNumber(FieldKind kind) {
    return kind == FieldKind::Integer || kind == FieldKind::LargeInt;
}

// Parses the whole text or gives nullopt: empty text, trailing characters ("12a") and numbers
// beyond long long are refused. from_chars does not accept a leading plus sign, so one is skipped
// first and "+7" gives 7.
std::optional<long long> integerFrom(std::string_view text) {
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace

Query::Query(Connection& connection, std::string name)
    : m_connection(connection)
    , m_name(std::move(name))
    , m_hasFixedFields(false) {}

Query::Query(Connection& connection, std::string name, std::vector<FieldDefinition> fixedFields)
    : m_connection(connection)
    , m_name(std::move(name))
    , m_hasFixedFields(true) {
    for (auto& definition : fixedFields)
        m_fields.push_back(std::make_unique<Field>(*this, std::move(definition.name), definition.kind));
}

Query::~Query() = default;

void Query::raise(const std::string& message) const {
    throw DatabaseError(m_name + ": " + message);
}

void Query::requireOpen() const {
    if (!isOpen())
        raise("Cannot perform this operation on a closed dataset");
}

void Query::clearStatement() {
    m_statement.clear();
}

void Query::appendLine(std::string_view line) {
    m_statement.appendLine(line);
}

void Query::setStatement(Statement statement) {
    m_statement = std::move(statement);
}

void Query::open() {
    if (isOpen())
        return;
    // The statement runs before any member changes, so an error from it leaves the query closed.
    open(runStatement(m_connection, m_statement.text()));
}

void Query::open(std::optional<Result> fetched) {
    if (isOpen())
        return;
    readResult(std::move(fetched));
    // The state changes after readResult has succeeded and before the notification, so observers
    // find the query already open on its first row.
    m_state = QueryState::Browse;
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    notify(DataChange::Opened);
}

void Query::readResult(std::optional<Result> result) {
    if (!result)
        raise("The statement returned no rows");
    m_columns = std::move(result->columns);
    m_rows = std::move(result->rows);
    // bindFields raises when a fixed field does not fit the result. The columns and rows just
    // taken over are dropped then, so a failed opening keeps nothing of them; refresh puts its
    // saved ones back.
    try {
        bindFields();
    } catch (...) {
        m_columns.clear();
        m_rows.reset(0);
        throw;
    }
}

void Query::bindFields() {
    if (!m_hasFixedFields) {
        // Without fixed fields the set is rebuilt for each result, so a reference to a Field taken
        // before a refresh or a close must not be used afterwards.
        m_fields.clear();
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            auto field = std::make_unique<Field>(*this, m_columns[i].name, m_columns[i].kind);
            field->m_column = static_cast<int>(i);
            field->m_size = m_columns[i].width;
            m_fields.push_back(std::move(field));
        }
        return;
    }
    // All positions are found before any field is changed, so a missing or mismatched column
    // leaves the fields bound as they were. With the columns codprod, descricao, ean13, a field
    // "EAN13" gets position 2.
    std::vector<int> binding;
    for (const auto& field : m_fields) {
        const auto column = std::find_if(m_columns.begin(), m_columns.end(), [&](const Column& c) {
            return isSameColumnName(c.name, field->name());
        });
        if (column == m_columns.end())
            raise("Field '" + field->name() + "' not found");
        if (column->kind != field->kind())
            raise("Type mismatch for field '" + field->name() +
                  "', expecting: " + std::string(fieldKindName(field->kind())) +
                  " actual: " + std::string(fieldKindName(column->kind)));
        binding.push_back(static_cast<int>(column - m_columns.begin()));
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_column = binding[i];
        m_fields[i]->m_size = m_columns[static_cast<std::size_t>(binding[i])].width;
    }
}

void Query::close() {
    if (!isOpen())
        return;
    m_state = QueryState::Closed;
    m_current = -1;
    m_pending.clear();
    m_assigned.clear();
    m_columns.clear();
    m_rows.reset(0);
    // Fixed fields outlive the result and lose just their column and size; the others were made
    // from the result and go with it.
    if (m_hasFixedFields) {
        for (auto& field : m_fields) {
            field->m_column = -1;
            field->m_size = 0;
        }
    } else {
        m_fields.clear();
    }
    notify(DataChange::Closed);
}

void Query::refresh() {
    requireOpen();
    finishPendingChange();
    // The pending change was stored before this point so that the new rows include it. If the
    // statement fails, the old rows are still in place.
    refresh(runStatement(m_connection, m_statement.text()));
}

void Query::refresh(std::optional<Result> fetched) {
    requireOpen();
    finishPendingChange();
    // Copied as text of its own, because the row set it comes from is moved away below.
    const std::optional<RowValues> previous =
        hasCurrentRow() ? std::optional<RowValues>(m_rows.row(static_cast<std::size_t>(m_current)))
                        : std::nullopt;
    const std::vector<Column> previousColumns = m_columns;
    RowSet previousRows = std::move(m_rows);
    try {
        readResult(std::move(fetched));
    } catch (...) {
        // The fields are bound again to match the restored columns. m_current has not been changed
        // yet, so it still names the same row in the restored rows.
        m_columns = previousColumns;
        m_rows = std::move(previousRows);
        bindFields();
        throw;
    }
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    // rowWithKey compares cells by column position, so the key is looked up only when the number
    // of columns is unchanged.
    if (previous && m_columns.size() == previousColumns.size()) {
        const int found = rowWithKey(*previous);
        if (found >= 0)
            m_current = found;
    }
    notify(DataChange::Refreshed);
}

// Scans from the top for the row whose primary key columns all equal those of keyRow, null
// matching null. With a key of two columns, (3, 7) is not found in a row holding (3, 8). Gives -1
// when no row matches or the result has no key column.
int Query::rowWithKey(const RowValues& keyRow) const {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].isPrimaryKey)
            keys.push_back(i);
    if (keys.empty())
        return -1;
    for (std::size_t row = 0; row < m_rows.rowCount(); ++row) {
        const bool matches = std::all_of(keys.begin(), keys.end(), [&](std::size_t key) {
            const auto value = m_rows.cell(row, key);
            return value.has_value() == keyRow[key].has_value() && (!value || *value == *keyRow[key]);
        });
        if (matches)
            return static_cast<int>(row);
    }
    return -1;
}

void Query::moveTo(int row) {
    requireOpen();
    // Checked before the pending change is stored, so an index out of range stores nothing.
    if (row < 0 || row >= recordCount())
        throw std::out_of_range(m_name + ": row " + std::to_string(row) + " is out of range");
    // With rows A, B, C and an insert pending on B, storing N gives A, N, B, C. A caller asking
    // for row 1 meant B, which is now row 2, while row 0 is still A. A stored edit leaves the
    // count as it was and needs no shift.
    const int rowsBefore = recordCount();
    finishPendingChange();
    // A stored insert took the place of the row that was current: the rows from there on moved down by one.
    if (recordCount() > rowsBefore && row >= m_current)
        ++row;
    if (row == m_current)
        return;
    m_current = row;
    notify(DataChange::Moved);
}

bool Query::locate(std::string_view fieldName, std::string_view value) {
    requireOpen();
    const Field& field = fieldByName(fieldName);
    finishPendingChange();
    const auto column = static_cast<std::size_t>(field.m_column);
    std::optional<long long> number;
    // The searched text is parsed once, before the scan, so text that is no integer raises an
    // error instead of passing for a value that was not found.
    if (isNumber(field.kind()) && !value.empty()) {
        number = integerFrom(value);
        if (!number)
            raise("'" + std::string(value) + "' is not a valid integer value");
    }
    const auto matches = [&](std::optional<std::string_view> cell) {
        // In a number field an empty value looks for null, matching setValue, which turns empty
        // text into null. In the other kinds it finds an empty text, and a null cell does not
        // match.
        if (isNumber(field.kind()) && value.empty())
            return !cell;
        if (!cell)
            return false;
        // Comparing the parsed numbers lets "007" find a cell that holds "7".
        return number ? integerFrom(*cell) == number : *cell == value;
    };
    for (std::size_t row = 0; row < m_rows.rowCount(); ++row) {
        if (!matches(m_rows.cell(row, column)))
            continue;
        if (static_cast<int>(row) != m_current) {
            m_current = static_cast<int>(row);
            notify(DataChange::Moved);
        }
        return true;
    }
    return false;
}

Field& Query::fieldByName(std::string_view fieldName) {
    for (auto& field : m_fields)
        if (isSameColumnName(field->name(), fieldName))
            return *field;
    raise("Field '" + std::string(fieldName) + "' not found");
}

void Query::edit() {
    requireOpen();
    if (m_state != QueryState::Browse)
        return;
    if (!hasCurrentRow()) {
        insert();
        return;
    }
    // The edit works on a copy, so cancel just drops it and post can still hand over the original
    // values.
    m_pending = m_rows.row(static_cast<std::size_t>(m_current));
    m_assigned.assign(m_columns.size(), false);
    m_state = QueryState::Edit;
}

void Query::insert() {
    requireOpen();
    if (m_state != QueryState::Browse)
        return;
    // m_current keeps its value, because post puts the new row at that place. Observers are told
    // since currentValue now reads the empty pending row.
    m_pending.assign(m_columns.size(), std::nullopt);
    m_assigned.assign(m_columns.size(), false);
    m_state = QueryState::Insert;
    notify(DataChange::Refreshed);
}

void Query::post() {
    post([this](const PendingRow& row) { return storeRow(m_connection, row); });
}

void Query::post(const RowStoring& storing) {
    requireOpen();
    if (m_state == QueryState::Browse)
        return;
    const bool inserting = m_state == QueryState::Insert;
    // These are views into m_rows, which is why the row is replaced only after the storing
    // function has returned.
    const std::optional<RowView> original =
        inserting ? std::nullopt
                  : std::optional<RowView>(m_rows.rowView(static_cast<std::size_t>(m_current)));
    // If storing raises, nothing below has run: the state, the values and the flags are intact and
    // post can be called again.
    RowValues stored = storing(PendingRow{m_name, m_columns, original, m_pending, m_assigned});
    if (inserting) {
        // On an empty result m_current is -1 and the new row goes in at 0. Otherwise it takes the
        // current row's place and pushes that row down by one.
        m_current = std::max(m_current, 0);
        m_rows.insertRow(static_cast<std::size_t>(m_current), std::move(stored));
    } else {
        m_rows.replaceRow(static_cast<std::size_t>(m_current), std::move(stored));
    }
    // Back in browse state before the notification, so that observers read the stored row and not
    // the values that were typed.
    m_state = QueryState::Browse;
    m_pending.clear();
    m_assigned.clear();
    notify(DataChange::Refreshed);
}

PendingRowCopy Query::pendingRowCopy() const {
    requireOpen();
    if (m_state == QueryState::Browse)
        raise("Dataset not in edit or insert mode");
    // The original is copied as text, since views into m_rows would not survive a refresh or close
    // made while the copy is being stored.
    std::optional<RowValues> original;
    if (m_state == QueryState::Edit)
        original = m_rows.row(static_cast<std::size_t>(m_current));
    return {m_name, m_columns, std::move(original), m_pending, m_assigned};
}

void Query::cancel() {
    if (m_state != QueryState::Edit && m_state != QueryState::Insert)
        return;
    m_state = QueryState::Browse;
    m_pending.clear();
    m_assigned.clear();
    notify(DataChange::Refreshed);
}

// Before the query moves or reads its rows again, a row with set values is stored and an untouched one
// dropped.
void Query::finishPendingChange() {
    if (m_state != QueryState::Edit && m_state != QueryState::Insert)
        return;
    // When post raises, the caller's move or refresh does not take place and the change stays
    // pending.
    if (std::find(m_assigned.begin(), m_assigned.end(), true) != m_assigned.end()) {
        post();
        return;
    }
    m_state = QueryState::Browse;
    m_pending.clear();
    m_assigned.clear();
}

void Query::notify(DataChange change) {
    // Indexing, not iterators: an observer may create or destroy a data source of this query.
    for (std::size_t i = 0; i < m_dataSources.size(); ++i)
        m_dataSources[i]->deliver(change);
}

std::optional<std::string_view> Query::value(int row, int column) const {
    return m_rows.cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

// Reads the pending row during an edit or insert and m_rows otherwise. The result is a view of
// text held by the query, so it must not be kept across a change of that value or of the rows.
std::optional<std::string_view> Query::currentValue(int column) const {
    if (m_state == QueryState::Edit || m_state == QueryState::Insert) {
        const auto& pending = m_pending[static_cast<std::size_t>(column)];
        return pending ? std::optional<std::string_view>(*pending) : std::nullopt;
    }
    if (!hasCurrentRow())
        return std::nullopt;
    return value(m_current, column);
}

void Query::setValue(int column, std::string text) {
    requireOpen();
    if (m_state != QueryState::Edit && m_state != QueryState::Insert)
        raise("Dataset not in edit or insert mode");
    const auto index = static_cast<std::size_t>(column);
    // Empty text is no integer, so in a number column it means null; in the other kinds it stays
    // an empty text. A refused number raises before the pending value is touched.
    if (isNumber(m_columns[index].kind) && text.empty()) {
        m_pending[index] = std::nullopt;
    } else {
        if (isNumber(m_columns[index].kind) && !integerFrom(text))
            raise("'" + text + "' is not a valid integer value");
        m_pending[index] = std::move(text);
    }
    // Set even when the value is null or equal to the old one: this flag, not a comparison of
    // values, decides whether finishPendingChange stores the row.
    m_assigned[index] = true;
}

} // namespace quelmora::catalog
