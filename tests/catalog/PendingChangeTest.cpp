/*
 * Checks what becomes of an edit or insert still pending on the product list when it is cancelled,
 * or when a move, a refresh or a locate arrives first. The fixture opens the list on its fourth
 * row, startChange() puts it into Edit or Insert, and a test then runs one operation. The outcome
 * is compared in three places: the query's own state and rows, the table as the admin connection
 * reads it, and the changes gathered in `heard`. Cancelling has to store nothing, the other
 * operations have to store first, and a refused store has to leave the list as it was.
 */
#include "ScratchCatalog.h"
#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"

#include <gtest/gtest.h>
#include <mysqld_error.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScratchCatalog;
namespace fixture = quelmora::seed::fixture;

namespace {

// The list as the product search reads it, ordered by description: codes 108, 104, 106, 103, 109, 105, 107,
// 101, 102. The row changed is the fourth, the conditioner; a new product gets the code below and, by its
// description, the second place once the list is read again.
constexpr int changedRow = 3;
// Outside the listed codes 101 to 109, so an accepted insert cannot collide with them and
// referenceInResult() can tell the new row from those already read.
constexpr int newProduct = 150;
// No product of the copy may hold this reference beforehand: StoreBeforeMoving finds the changed
// row by it and expects exactly one code back.
constexpr const char* newReference = "NOVA-REF";

// The product list on a copy of the catalogue, with a pending edit or insert of its fourth row, and the data
// changes it reports.
class PendingChange : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the list opens, so whatever opening and moving report lands in `heard` too;
        // it is cleared again before the step under test.
        source.setDataChangeHandler([this](DataChange change) { heard.push_back(change); });
        list.setStatement(productSearch("", PictureFilter::Any));
        list.open();
        list.moveTo(changedRow);
    }

    // Edits the current row's reference, or inserts a product with that reference before it.
    void startChange(QueryState pending) {
        if (pending == QueryState::Edit) {
            list.edit();
        } else {
            // The new row takes the fourth place and the conditioner waits behind it.
            list.insert();
            list.fieldByName("codprod").setText(std::to_string(newProduct));
            list.fieldByName("descricao").setText("BASE LÍQUIDA NATURAL");
        }
        list.fieldByName("Referencia").setText(newReference);
        // insert() reports a change of its own, so it is dropped here to leave only what the
        // tested operation reports.
        heard.clear();
    }
    // Every product of the copy as the server holds it.
    std::string storedProducts() {
        // CONCAT_WS skips NULL arguments, so without IFNULL a missing reference would vanish from
        // the text instead of showing as '-'. The order by code makes two readings comparable as
        // plain strings.
        return stored("SELECT GROUP_CONCAT(CONCAT_WS('|', codprod, descricao, IFNULL(Referencia, '-')) ORDER "
                      "BY codprod SEPARATOR ';') FROM catalog_pending.cadprod");
    }
    std::string stored(const std::string& statement) { return catalog.admin().scalar(statement); }
    std::string codeShown() { return list.fieldByName("codprod").text(); }
    std::vector<std::string> valuesShown() {
        return {codeShown(), list.fieldByName("descricao").text(), list.fieldByName("Referencia").text()};
    }
    // The reference the result holds for the product `code`; "absent" when the product is not in it.
    std::string referenceInResult(int code) {
        // Reads the cells of other rows in place: a move would report to `heard`, which
        // StoreBeforeMoving checks after calling this.
        for (int row = 0; row < list.recordCount(); ++row)
            if (list.fieldByName("codprod").textViewAt(row) == std::to_string(code))
                return std::string(list.fieldByName("Referencia").textViewAt(row));
        return "absent";
    }

    // The order of these members matters: the connection needs the catalogue's settings, the list
    // the connection and the source the list, so each is built after what it uses and destroyed
    // before it.
    ScratchCatalog catalog{"catalog_pending"};
    Connection connection{catalog.settings()};
    Query list{connection, "qryLista", productListFields()};
    DataSource source{list};
    std::vector<DataChange> heard;
};

class CancelPending : public PendingChange, public ::testing::WithParamInterface<QueryState> {};

} // namespace

TEST_P(CancelPending, ShowsTheRowAsReadAndStoresNothing) {
    const std::string before = storedProducts();
    startChange(GetParam());
    // Guards against an empty success: had startChange() left nothing pending, the checks after
    // cancel() would pass without testing it.
    ASSERT_EQ(list.state(), GetParam());
    ASSERT_EQ(list.fieldByName("Referencia").text(), newReference);

    list.cancel();
    EXPECT_EQ(list.state(), QueryState::Browse);
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
    // For an insert, the unsaved row held index 3; once it is dropped, index 3 is the conditioner
    // again.
    EXPECT_EQ(list.currentRow(), changedRow);
    EXPECT_EQ(codeShown(), std::to_string(fixture::conditionerNoPicture));
    EXPECT_EQ(list.fieldByName("Referencia").text(), "CON-300");
    EXPECT_EQ(heard, std::vector<DataChange>{DataChange::Refreshed}) << "the controls show the row again";

    // Both calls store whatever is pending, so a change that cancel() had merely hidden would
    // reach the table here.
    list.moveTo(changedRow + 1);
    list.refresh();
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
    EXPECT_EQ(storedProducts(), before) << "a move and a refresh after the cancel store nothing";
}

INSTANTIATE_TEST_SUITE_P(Catalog, CancelPending, ::testing::Values(QueryState::Edit, QueryState::Insert),
                         [](const auto& testCase) {
                             return std::string(testCase.param == QueryState::Edit ? "Edit" : "Insert");
                         });

// After a post nothing is pending, so cancel() must neither bring back the reference read at
// opening nor report a change.
TEST_F(PendingChange, CancelInBrowseStateKeepsWhatWasJustStored) {
    startChange(QueryState::Edit);
    list.post();
    heard.clear();
    list.cancel();
    EXPECT_EQ(list.state(), QueryState::Browse);
    EXPECT_EQ(list.currentRow(), changedRow);
    EXPECT_EQ(list.fieldByName("Referencia").text(), newReference);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(stored("SELECT Referencia FROM catalog_pending.cadprod WHERE codprod=" +
                     std::to_string(fixture::conditionerNoPicture)),
              newReference);
}

namespace {

// An operation that stores a pending change before it moves or reads the rows again, and the change it
// reports after the store's.
struct Operation {
    const char* name;
    // A plain function pointer, so the lambdas given here cannot capture; they take the list as an
    // argument and use constants.
    void (*run)(Query& list);
    DataChange reported;
};

const Operation moveToNextRow{"MoveTo", [](Query& list) { list.moveTo(changedRow + 1); }, DataChange::Moved};
// A move to the place already current still has to store what is pending and report Moved.
const Operation moveToCurrentRow{"MoveToCurrentRow", [](Query& list) { list.moveTo(changedRow); },
                                 DataChange::Moved};
const Operation refresh{"Refresh", [](Query& list) { list.refresh(); }, DataChange::Refreshed};
// ASSERT_TRUE needs a function that returns void, as this lambda does; a failure leaves the
// lambda, not the calling test.
const Operation locateSoap{
    "Locate", [](Query& list) { ASSERT_TRUE(list.locate("codprod", std::to_string(fixture::soapJpeg))); },
    DataChange::Moved};

struct StoreCase {
    const char* name;
    QueryState pending;
    Operation operation;
    int codeShown; // the product current afterwards
};

// A move's index counts the rows as they stood before the pending insert. With product 150 pending
// at index 3, moveTo(4) ends on 109 and moveTo(3) on 103, although storing 150 pushes both one
// place down. A refresh instead stays with the row being changed, so after an insert it ends on
// 150.
const StoreCase storeCases[] = {
    {"EditThenMoveTo", QueryState::Edit, moveToNextRow, fixture::deodorantNoReference},
    {"EditThenRefresh", QueryState::Edit, refresh, fixture::conditionerNoPicture},
    {"EditThenLocate", QueryState::Edit, locateSoap, fixture::soapJpeg},
    {"InsertThenMoveTo", QueryState::Insert, moveToNextRow, fixture::deodorantNoReference},
    {"InsertThenMoveToCurrentRow", QueryState::Insert, moveToCurrentRow, fixture::conditionerNoPicture},
    {"InsertThenRefresh", QueryState::Insert, refresh, newProduct},
    {"InsertThenLocate", QueryState::Insert, locateSoap, fixture::soapJpeg},
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case instead
// of the struct's bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreBeforeMoving : public PendingChange, public ::testing::WithParamInterface<StoreCase> {};

} // namespace

TEST_P(StoreBeforeMoving, StoresThePendingChangeThenMoves) {
    const StoreCase& c = GetParam();
    const bool inserting = c.pending == QueryState::Insert;
    const int changedCode = inserting ? newProduct : fixture::conditionerNoPicture;
    startChange(c.pending);

    c.operation.run(list);
    EXPECT_EQ(list.state(), QueryState::Browse);
    // GROUP_CONCAT lists the matching codes with commas, so a change stored in two rows would show
    // as two codes and fail, as would one not stored.
    EXPECT_EQ(stored("SELECT GROUP_CONCAT(codprod) FROM catalog_pending.cadprod WHERE Referencia='" +
                     std::string(newReference) + "'"),
              std::to_string(changedCode));
    EXPECT_EQ(codeShown(), std::to_string(c.codeShown));
    EXPECT_EQ(list.recordCount(), fixture::listedCount + (inserting ? 1 : 0));
    EXPECT_EQ(referenceInResult(changedCode), newReference);
    // An untouched product keeps its own reference, which shows that storing did not mix up the
    // cells of other rows.
    EXPECT_EQ(referenceInResult(fixture::micellarWater), "AGU_100");
    // The store reports Refreshed first; a move or locate then adds Moved, while a refresh gives
    // Refreshed twice.
    EXPECT_EQ(heard, (std::vector<DataChange>{DataChange::Refreshed, c.operation.reported}))
        << "the controls hear the stored row, then the move or the new reading";
}

INSTANTIATE_TEST_SUITE_P(Catalog, StoreBeforeMoving, ::testing::ValuesIn(storeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

namespace {

// A pending change the server refuses, made once the list is open.
struct RefusedChange {
    const char* name;
    // Leaves a change pending on the list; the admin connection lets a case alter the table behind
    // the list's back.
    void (*make)(Query& list, quelmora::seed::SeedConnection& admin);
    unsigned code; // 0: the data layer's own error
    const char* message;
};

const RefusedChange refusedChanges[] = {
    {"RowDeletedMeanwhile",
     [](Query& list, quelmora::seed::SeedConnection& admin) {
         // The row is deleted after the list has read it, so the update matches nothing. The
         // server does not count that as an error, hence code 0 and a message from the data layer.
         list.edit();
         list.fieldByName("Referencia").setText(newReference);
         admin.execute("DELETE FROM catalog_pending.cadprod WHERE codprod=" +
                       std::to_string(fixture::conditionerNoPicture));
     },
     0, "qryLista: The row to update was not found: another user has changed or deleted it"},
    {"DescriptionTooLong",
     [](Query& list, quelmora::seed::SeedConnection&) {
         // The server refuses an overlong text in strict mode; otherwise it would cut it and give
         // a warning.
         list.edit();
         list.fieldByName("descricao").setText(std::string(101, 'X'));
     },
     ER_DATA_TOO_LONG, "Data too long for column 'descricao' at row 1"},
    {"DuplicateCode",
     [](Query& list, quelmora::seed::SeedConnection&) {
         list.insert();
         list.fieldByName("codprod").setText(std::to_string(fixture::soapJpeg));
         list.fieldByName("descricao").setText("SABONETE REPETIDO");
     },
     ER_DUP_ENTRY, "Duplicate entry '101' for key 'PRIMARY'"},
};

void PrintTo(const RefusedChange& change, std::ostream* os) {
    *os << change.name;
}
// The parameter is a tuple, whose elements are printed one by one, so Operation needs a printer
// beside RefusedChange's.
void PrintTo(const Operation& operation, std::ostream* os) {
    *os << operation.name;
}

class RefusedStore : public PendingChange,
                     public ::testing::WithParamInterface<std::tuple<RefusedChange, Operation>> {};

} // namespace

TEST_P(RefusedStore, KeepsThePendingValuesAndDoesNotMove) {
    const auto& [change, operation] = GetParam();
    change.make(list, catalog.admin());
    heard.clear();
    // Taken after the change is made, so that for RowDeletedMeanwhile `before` already lacks the
    // conditioner. The list still counts it, because it has not read the rows again.
    const QueryState pending = list.state();
    const std::vector<std::string> values = valuesShown();
    const std::string before = storedProducts();

    // Caught by hand because the code and the message are both checked.
    try {
        operation.run(list);
        FAIL() << "the refused change was reported as stored";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), change.code);
        EXPECT_STREQ(e.what(), change.message);
    }
    EXPECT_EQ(list.state(), pending);
    EXPECT_EQ(valuesShown(), values);
    EXPECT_EQ(list.currentRow(), changedRow);
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(storedProducts(), before);
    // A refused statement must not be taken for a lost link.
    EXPECT_TRUE(connection.isConnected());
}

INSTANTIATE_TEST_SUITE_P(Catalog, RefusedStore,
                         ::testing::Combine(::testing::ValuesIn(refusedChanges),
                                            ::testing::Values(moveToNextRow, refresh, locateSoap)),
                         [](const auto& testCase) {
                             // Test names must be unique and free of spaces and punctuation, so
                             // the two names are simply joined, as in RowDeletedMeanwhileMoveTo;
                             // three refusals by three operations give nine tests.
                             return std::string(std::get<0>(testCase.param).name) +
                                    std::get<1>(testCase.param).name;
                         });
