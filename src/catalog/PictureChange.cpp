/*
 * Records a picture's removal, replacement or addition together with the codigo and digest of the
 * product's rows afterwards, and undoes it only while those rows still match. The rows come from a
 * locking read in codigo order, so a recorded list and a later one can be compared element by
 * element. Removal and undo open their own transaction; the other functions open none, so their
 * locks last only as long as the transaction the caller has open.
 */
#include "catalog/PictureChange.h"

#include "catalog/PreparedStatement.h"
#include "catalog/ProductStatements.h"
#include "catalog/Result.h"
#include "catalog/Transaction.h"

#include <stdexcept>

namespace quelmora::catalog {
namespace {

// Copies the cell, so the text no longer depends on the result it was read from.
std::optional<std::string> textOf(std::optional<std::string_view> cell) {
    if (!cell)
        return std::nullopt;
    return std::string(*cell);
}

// Each state is codigo then digest. A statement that gives no result yields an empty list, the
// same as a product without picture rows.
std::vector<RowValues> rowStates(Connection& connection, int codprod) {
    const std::optional<Result> result = runStatement(connection, pictureRowStatesForUpdate(codprod).text());
    std::vector<RowValues> states;
    for (std::size_t row = 0; result && row < result->rows.rowCount(); ++row)
        states.push_back(result->rows.row(row));
    return states;
}

// The value only views `text`, which must stay alive and unchanged until the statement has been
// executed.
StatementValue textValue(const std::optional<std::string>& text) {
    if (!text)
        return std::monostate();
    return std::string_view(*text);
}

std::optional<StoredPictureRow> firstPictureRowBy(Connection& connection, int codprod,
                                                  const Statement& statement) {
    const std::optional<Result> result = runStatement(connection, statement.text());
    if (!result || result->rows.rowCount() == 0)
        return std::nullopt;
    // The columns are read by position: codigo, the text's bytes, its digest. A NULL text has a
    // NULL digest too, so both fields are then empty.
    return StoredPictureRow{.codigo = std::stoll(std::string(result->rows.cell(0, 0).value_or("0"))),
                            .codprod = codprod,
                            .text = textOf(result->rows.cell(0, 1)),
                            .digest = textOf(result->rows.cell(0, 2))};
}

} // namespace

std::optional<StoredPictureRow> readFirstPictureRow(Connection& connection, int codprod) {
    return firstPictureRowBy(connection, codprod, firstPictureRow(codprod));
}

std::optional<StoredPictureRow> lockFirstPictureRow(Connection& connection, int codprod) {
    return firstPictureRowBy(connection, codprod, firstPictureRowForUpdate(codprod));
}

PictureChange removePicture(Connection& connection, std::int64_t codigo, int codprod) {
    Transaction transaction(connection);
    // Reading the text under a lock before the delete makes the recorded text the very one that is
    // deleted, with no other session writing in between.
    const std::optional<Result> held = runStatement(connection, pictureTextForUpdate(codigo).text());
    if (!held || held->rows.rowCount() == 0)
        throw std::runtime_error("A imagem do produto " + std::to_string(codprod) +
                                 " já não existe; nada foi removido.");
    PictureChange change{.kind = PictureChangeKind::Removal,
                         .codprod = codprod,
                         .codigo = codigo,
                         .previousText = textOf(held->rows.cell(0, 0)),
                         .rowsLeft = {}};
    runStatement(connection, removePictureRow(codigo).text());
    // Read after the delete and before the commit, so the list leaves out the removed row and is
    // what undoPictureChange expects to find.
    change.rowsLeft = rowStates(connection, codprod);
    transaction.commit();
    return change;
}

std::optional<PictureChange> replacementSince(Connection& connection, const StoredPictureRow& before) {
    std::vector<RowValues> states = rowStates(connection, before.codprod);
    const std::string codigo = std::to_string(before.codigo);
    // Empty digests compare as values: NULL to NULL is no change, while NULL to some text is one.
    // A row that is gone matches no codigo and ends in nullopt. The list can be moved from inside
    // its own loop because the function returns at once.
    for (const RowValues& state : states)
        if (state.at(0) == codigo && state.at(1) != before.digest)
            return PictureChange{.kind = PictureChangeKind::Replacement,
                                 .codprod = before.codprod,
                                 .codigo = before.codigo,
                                 .previousText = before.text,
                                 .rowsLeft = std::move(states)};
    return std::nullopt;
}

// The rows come in codigo order, so the front one is the lowest: rows 7 and 9 give 7. The whole
// list is kept, so a later undo also notices changes to the other rows.
std::optional<PictureChange> additionTo(Connection& connection, int codprod) {
    std::vector<RowValues> states = rowStates(connection, codprod);
    if (states.empty())
        return std::nullopt;
    // Its text is not read: it may be megabytes, and the undo only takes the row away.
    const std::int64_t codigo = std::stoll(states.front().at(0).value_or("0"));
    return PictureChange{.kind = PictureChangeKind::Addition,
                         .codprod = codprod,
                         .codigo = codigo,
                         .previousText = std::nullopt,
                         .rowsLeft = std::move(states)};
}

UndoOutcome undoPictureChange(Connection& connection, const PictureChange& change) {
    Transaction transaction(connection);
    // The whole list is compared, so a row added, removed or rewritten since stops the undo. If
    // removing row 5 left only row 8 and someone then added row 9, two states meet a recorded one
    // and the answer is ChangedSince. The locks keep the match true until the write below.
    if (rowStates(connection, change.codprod) != change.rowsLeft)
        return UndoOutcome::ChangedSince;
    if (change.kind == PictureChangeKind::Addition) {
        runStatement(connection, removePictureRow(change.codigo).text());
        transaction.commit();
        return UndoOutcome::Undone;
    }
    const StatementValue text = textValue(change.previousText);
    // A removed row needs an insert under its old codigo, a replaced one an update in place. Both
    // statements have a single marker, the text, so one value serves either.
    PreparedStatement restore(connection, change.kind == PictureChangeKind::Removal
                                              ? restorePictureRow(change.codigo, change.codprod)
                                              : restorePictureText(change.codigo));
    restore.execute(std::span(&text, 1));
    transaction.commit();
    return UndoOutcome::Undone;
}

} // namespace quelmora::catalog
