/*
 * Exercises Query and DataSource against a real MariaDB server: how columns bind to fields, what a
 * closed or failed query still answers, and who is told of a change. Tests that only read use a
 * default Connection, which reaches the fixture catalogue. Those that need other columns build a
 * ScratchDatabase and connect with its settings. In each test the database comes first, then the
 * connection, the query and the data source, so that they are destroyed in the opposite order.
 */
#include "catalog/Query.h"

#include "ScratchCatalog.h"
#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "seed/Fixture.h"

#include <gtest/gtest.h>
#include <mysqld_error.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScratchDatabase;
namespace fixture = quelmora::seed::fixture;

namespace {

// Gives the message of the DatabaseError that open() throws. If the opening succeeds, it returns a
// sentence that equals no expected message, so the caller's comparison fails and shows why.
std::string openingError(Query& query) {
    try {
        query.open();
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(query.isOpen());
        return e.what();
    }
    return "the opening succeeded";
}

// A variant of the product table and the outcome of opening the list on it. The name ends up both
// in the test's name and in the scratch database's name, so it stays a plain word.
struct SchemaCase {
    const char* name;
    const char* columns; // of cadprod, besides the flags
    const char* error;   // empty: the list binds
};

// The accepted cases show that narrower integers, CHAR columns and another letter case in column
// names still bind. INT UNSIGNED is refused like BIGINT: its largest value, 4294967295, does not
// fit a signed 32-bit integer.
const SchemaCase schemaCases[] = {
    {"int", "codprod INT, descricao VARCHAR(100), Referencia VARCHAR(20), ean13 VARCHAR(20)", ""},
    {"mediumint", "codprod MEDIUMINT, descricao CHAR(100), Referencia VARCHAR(20), ean13 CHAR(20)", ""},
    {"smallint", "codprod SMALLINT, descricao VARCHAR(100), Referencia VARCHAR(20), ean13 VARCHAR(20)", ""},
    {"othercase", "CODPROD INT, DESCRICAO VARCHAR(100), referencia VARCHAR(20), EAN13 VARCHAR(20)", ""},
    {"bigint", "codprod BIGINT, descricao VARCHAR(100), Referencia VARCHAR(20), ean13 VARCHAR(20)",
     "qryLista: Type mismatch for field 'codprod', expecting: Integer actual: LargeInt"},
    {"unsigned", "codprod INT UNSIGNED, descricao VARCHAR(100), Referencia VARCHAR(20), ean13 VARCHAR(20)",
     "qryLista: Type mismatch for field 'codprod', expecting: Integer actual: LargeInt"},
    {"noean", "codprod INT, descricao VARCHAR(100), Referencia VARCHAR(20)",
     "qryLista: Field 'ean13' not found"},
    {"textdesc", "codprod INT, descricao TEXT, Referencia VARCHAR(20), ean13 VARCHAR(20)",
     "qryLista: Type mismatch for field 'descricao', expecting: String actual: Memo"},
    {"longref", "codprod INT, descricao VARCHAR(100), Referencia LONGTEXT, ean13 VARCHAR(20)",
     "qryLista: Type mismatch for field 'Referencia', expecting: String actual: Memo"},
};

class ListSchema : public ::testing::TestWithParam<SchemaCase> {};

} // namespace

TEST_P(ListSchema, BindsOrFailsWithTheFieldSetError) {
    const SchemaCase& schema = GetParam();
    ScratchDatabase database(std::string("catalog_schema_") + schema.name);
    // The flags' defaults are the values the product search asks for, so the row inserted below is
    // found without naming them.
    database.admin().execute(
        "CREATE TABLE `" + database.name() + "`.cadprod (" + schema.columns +
        ", foradelinha CHAR(1) DEFAULT 'N', excluido CHAR(1) DEFAULT 'N', revenda CHAR(1) "
        "DEFAULT 'S')");
    // The insert leaves ean13 out because the "noean" variant has no such column.
    database.admin().execute("INSERT INTO `" + database.name() +
                             "`.cadprod (codprod, descricao, Referencia) VALUES (7, 'CREME', 'CR-7')");
    Connection connection(database.settings());
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    // A first character other than the terminating zero means an error is expected.
    if (*schema.error) {
        EXPECT_EQ(openingError(list), schema.error);
        EXPECT_EQ(list.recordCount(), 0);
        // The fixed fields outlive the failed opening: the lookup still finds codprod and gives an
        // empty text instead of throwing.
        EXPECT_EQ(list.fieldByName("codprod").text(), "");
        return;
    }
    list.open();
    // The column is looked up in capitals although most variants declare it in small letters,
    // since field names match whatever their case.
    EXPECT_EQ(list.fieldByName("CODPROD").text(), "7");
    EXPECT_EQ(list.fieldByName("descricao").text(), "CREME");
    EXPECT_EQ(list.fieldByName("descricao").size(), 100u);
}

// The case's name replaces the running number in the test's name, so a failure tells which column
// variant broke.
INSTANTIATE_TEST_SUITE_P(Catalog, ListSchema, ::testing::ValuesIn(schemaCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Query, TheListHoldsItsRowsAndOnlyItsFixedFields) {
    Connection connection;
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    list.open();
    EXPECT_EQ(list.state(), QueryState::Browse);
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
    EXPECT_EQ(list.currentRow(), 0);
    // The statement selects every column, yet only the four fixed fields exist, and a name outside
    // them throws, as the next check but one shows.
    EXPECT_EQ(list.fieldCount(), 4u);
    EXPECT_EQ(list.fieldByName("REFERENCIA").text(), "AGU_100");
    EXPECT_THROW(list.fieldByName("marca"), DatabaseError);
    list.close();
    // Closing drops the rows but keeps the fields, so reading codprod gives an empty text and not
    // an error.
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_EQ(list.fieldByName("codprod").text(), "");
}

// The values are 250 and 28 characters long, and both must come back whole. The description's size
// follows the column's declared 300, not the length of the value. A NULL barcode is told apart
// through isNull().
TEST(Query, ATextFieldNeverCutsAValue) {
    ScratchDatabase database("catalog_wide");
    database.admin().execute(
        "CREATE TABLE catalog_wide.cadprod (codprod INT PRIMARY KEY, descricao VARCHAR(300), "
        "Referencia VARCHAR(40), ean13 VARCHAR(20))");
    const std::string description(250, 'x');
    database.admin().execute("INSERT INTO catalog_wide.cadprod VALUES (1, '" + description +
                             "', 'REFERENCIA-MAIS-LONGA-QUE-20', NULL)");
    Connection connection(database.settings());
    Query list(connection, "qryLista", productListFields());
    list.appendLine("select * from cadprod");
    list.open();
    EXPECT_EQ(list.fieldByName("descricao").text(), description);
    EXPECT_EQ(list.fieldByName("descricao").size(), 300u);
    EXPECT_EQ(list.fieldByName("Referencia").text(), "REFERENCIA-MAIS-LONGA-QUE-20");
    EXPECT_TRUE(list.fieldByName("ean13").isNull());
}

// Without a field list the fields are made from the result's columns, here three. Lookup by name
// ignores case as it does for fixed fields, and an unknown name throws with the query's own name
// in front.
TEST(Query, AQueryWithoutAFixedSetHasAFieldPerColumn) {
    Connection connection;
    Query pictures(connection, "qryImagePro");
    pictures.appendLine("select * from fotoproduto");
    pictures.appendLine("where codprod=" + std::to_string(fixture::shampooTwoPictures));
    pictures.open();
    EXPECT_EQ(pictures.recordCount(), 2);
    EXPECT_EQ(pictures.fieldCount(), 3u);
    EXPECT_EQ(pictures.fieldByName("CODPROD").text(), std::to_string(fixture::shampooTwoPictures));
    EXPECT_EQ(pictures.fieldByName("foto").kind(), FieldKind::Memo);
    // Caught by hand, since EXPECT_THROW would check the type of the error but not its message.
    try {
        pictures.fieldByName("imagem");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "qryImagePro: Field 'imagem' not found");
    }
}

TEST(Query, ClosedQueryErrors) {
    Connection connection;
    Query pictures(connection, "qryImagePro");
    EXPECT_EQ(pictures.recordCount(), 0);
    // Pointers to members let four operations share one check. FAIL returns from the test, so the
    // first operation that wrongly succeeds keeps the later ones from being tried.
    for (const auto& operation :
         std::vector<void (Query::*)()>{&Query::insert, &Query::edit, &Query::post, &Query::refresh}) {
        try {
            (pictures.*operation)();
            FAIL() << "an operation on a closed query succeeded";
        } catch (const DatabaseError& e) {
            EXPECT_STREQ(e.what(), "qryImagePro: Cannot perform this operation on a closed dataset");
        }
    }
}

// With an empty code the statement ends in "codprod=", which the server refuses as a syntax error.
// The error carries the server's code and wording. Only the query is left closed: the connection
// survives a refused statement.
TEST(Query, AnEmptyProductCodeIsRejectedByTheServer) {
    Connection connection;
    Query pictures(connection, "qryImagePro");
    pictures.appendLine("select * from fotoproduto");
    pictures.appendLine("where codprod=");
    try {
        pictures.open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), unsigned(ER_PARSE_ERROR));
        EXPECT_NE(std::string(e.what()).find("SQL syntax"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(pictures.isOpen());
    EXPECT_TRUE(connection.isConnected());
}

TEST(DataSource, TellsTheLinksFirstThenTheHandlerAndNothingOnClose) {
    Connection connection;
    Query list(connection, "qryLista", productListFields());
    DataSource source(list);
    std::vector<std::string> heard;
    const auto name = [](DataChange change) {
        switch (change) {
        case DataChange::Opened:
            return std::string("opened");
        case DataChange::Moved:
            return std::string("moved");
        case DataChange::Refreshed:
            return std::string("refreshed");
        case DataChange::Closed:
            return std::string("closed");
        }
        // Reached only by a value outside the enumeration; the switch has no default, so a
        // compiler can warn when a new change is not handled.
        return std::string();
    };
    // The handler is registered before the links, yet the expected order has the links first, so
    // the order can't come from the registration.
    source.setDataChangeHandler([&](DataChange change) { heard.push_back("handler " + name(change)); });
    source.addLink([&](DataChange change) { heard.push_back("grid " + name(change)); });
    // Reading the field inside the link shows that the new row is already current when the links
    // are told.
    source.addLink([&](DataChange change) {
        heard.push_back("text " + list.fieldByName("codprod").text() + " " + name(change));
    });

    // This search finds nothing, so codprod is empty and the link records "text  opened" with two
    // spaces.
    list.setStatement(productSearch("NADA ASSIM", PictureFilter::Any));
    list.open();
    list.close();
    list.setStatement(productSearch("", PictureFilter::Any));
    list.open();
    // Rows count from 0, so this is the third row, product 106. The refresh after it must stay on
    // that product.
    list.moveTo(2);
    list.refresh();
    // The closing appears for the two links only; there is no "handler closed".
    const std::vector<std::string> expected = {
        "grid opened",   "text  opened",    "handler opened",     "grid closed",      "text  closed",
        "grid opened",   "text 108 opened", "handler opened",     "grid moved",       "text 106 moved",
        "handler moved", "grid refreshed",  "text 106 refreshed", "handler refreshed"};
    EXPECT_EQ(heard, expected);
}

// The notification comes after the work: when the handler throws, the error reaches the caller,
// but the query is already open with its rows. The same holds for a move, which leaves the current
// row at 3.
TEST(DataSource, AnErrorOfTheHandlerLeavesThroughTheOperationThatStaysDone) {
    Connection connection;
    Query list(connection, "qryLista", productListFields());
    DataSource source(list);
    source.setDataChangeHandler([](DataChange) { throw std::runtime_error("Bitmap image is not valid"); });
    list.setStatement(productSearch("", PictureFilter::Any));
    EXPECT_THROW(list.open(), std::runtime_error);
    EXPECT_TRUE(list.isOpen());
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
    EXPECT_THROW(list.moveTo(3), std::runtime_error);
    EXPECT_EQ(list.currentRow(), 3);
}
