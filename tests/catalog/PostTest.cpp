/*
 * Checks that posting a row writes exactly that row, and that refresh and locate end on the right
 * one. The tests open a query on a scratch catalogue, change a row through its fields and post it,
 * then compare what the query shows with what the admin connection reads from the server. Changes
 * made through that admin connection stand in for another user. The packet limit and the product
 * list are tested with queries of their own, the former on a connection of its own too.
 */
#include "ScopeGuard.h"
#include "ScratchCatalog.h"
#include "catalog/Connection.h"
#include "catalog/DataSource.h"
#include "catalog/DatabaseError.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "seed/Fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScopeGuard;
using quelmora::catalog::testing::ScratchCatalog;
namespace fixture = quelmora::seed::fixture;

namespace {

class Post : public ::testing::Test {
protected:
    // Closes the query and empties its statement first, because appendLine() adds to the text
    // already there and a second call would otherwise extend the old select.
    void openPictures(int code) {
        pictures.close();
        pictures.clearStatement();
        pictures.appendLine("select * from fotoproduto");
        pictures.appendLine("where codprod=" + std::to_string(code));
        pictures.open();
    }
    std::string stored(const std::string& statement) { return catalog.admin().scalar(statement); }
    // Gives the message of a DatabaseError, or "no error" when the operation succeeds; other
    // exceptions pass through and fail the test. The parameter's type also picks the post()
    // without arguments from its overloads.
    std::string errorOf(void (Query::*operation)()) {
        try {
            (pictures.*operation)();
        } catch (const DatabaseError& e) {
            return e.what();
        }
        return "no error";
    }

    ScratchCatalog catalog{"catalog_post"};
    Connection connection{catalog.settings()};
    Query pictures{connection, "qryImagePro"};
};

} // namespace

TEST_F(Post, AnInsertedRowGetsItsKeyAndASecondPostEditsIt) {
    const int code = fixture::conditionerNoPicture;
    openPictures(code);
    // The product must start without a picture, so that the post below adds its first row.
    ASSERT_EQ(pictures.recordCount(), 0);
    pictures.insert();
    // Written in capitals here and in small letters elsewhere: fields are found whatever the case
    // of the name.
    pictures.fieldByName("CODPROD").setText(std::to_string(code));
    pictures.fieldByName("foto").setText("primeira");
    pictures.post();
    EXPECT_EQ(pictures.state(), QueryState::Browse);
    EXPECT_EQ(pictures.recordCount(), 1);
    // The test never sets `codigo`: post() has to bring the server's key into the row without a
    // refresh.
    const std::string key = pictures.fieldByName("codigo").text();
    EXPECT_EQ(key,
              stored("SELECT codigo FROM catalog_post.fotoproduto WHERE codprod=" + std::to_string(code)));

    // This post must find the row by the key just obtained; a second insert would make the count
    // below 2.
    pictures.edit();
    // Quotes and backslashes could end or alter an SQL literal, and the semicolon could start
    // another statement, so the text must come back character for character.
    pictures.fieldByName("foto").setText("segunda, com 'aspas' e \\barra\\; DROP TABLE cadprod");
    pictures.post();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM catalog_post.fotoproduto WHERE codprod=" + std::to_string(code)),
              "1");
    EXPECT_EQ(stored("SELECT foto FROM catalog_post.fotoproduto WHERE codigo=" + key),
              "segunda, com 'aspas' e \\barra\\; DROP TABLE cadprod");
}

TEST_F(Post, ARowInsertedAmongOthersTakesTheCurrentPlaceWithItsKeyFromTheServer) {
    const int code = fixture::shampooTwoPictures;
    openPictures(code);
    ASSERT_EQ(pictures.recordCount(), 2);
    // Copies the cells into a string, so that the texts taken before the insert can still be
    // compared after the rows have changed.
    const auto rowText = [&](int row) {
        return std::string(pictures.fieldByName("codigo").textViewAt(row)) + " " +
               std::string(pictures.fieldByName("foto").textViewAt(row));
    };
    const std::string first = rowText(0);
    const std::string second = rowText(1);
    const std::string storedBefore = stored(
        "SELECT GROUP_CONCAT(codigo, foto ORDER BY codigo) FROM catalog_post.fotoproduto WHERE codprod=" +
        std::to_string(code));
    // With the second row current, the new one goes in at index 1: the first stays at 0 and the
    // old second moves to 2.
    pictures.moveTo(1);
    DataSource source(pictures);
    std::vector<DataChange> heard;
    // Attached after opening and moving, so `heard` starts with the insert.
    source.setDataChangeHandler([&](DataChange change) { heard.push_back(change); });

    pictures.insert();
    EXPECT_EQ(pictures.recordCount(), 2) << "a row being inserted counts once it is stored";
    pictures.fieldByName("codprod").setText(std::to_string(code));
    pictures.fieldByName("foto").setText("terceira");
    pictures.post();

    EXPECT_EQ(pictures.state(), QueryState::Browse);
    EXPECT_EQ(pictures.recordCount(), 3);
    EXPECT_EQ(pictures.currentRow(), 1);
    EXPECT_EQ(pictures.fieldByName("foto").text(), "terceira");
    const std::string key = pictures.fieldByName("codigo").text();
    EXPECT_EQ(key, stored("SELECT codigo FROM catalog_post.fotoproduto WHERE foto='terceira'"));
    EXPECT_EQ(rowText(0), first);
    EXPECT_EQ(rowText(2), second) << "the row that was current follows the new one";
    // Leaves out the new key, so the remaining rows must read exactly as they did before the
    // insert.
    EXPECT_EQ(stored("SELECT GROUP_CONCAT(codigo, foto ORDER BY codigo) FROM catalog_post.fotoproduto WHERE "
                     "codprod=" +
                     std::to_string(code) + " AND codigo<>" + key),
              storedBefore);
    EXPECT_EQ(heard, (std::vector<DataChange>{DataChange::Refreshed, DataChange::Refreshed}))
        << "the controls hear the new empty row, then the stored one";
}

TEST_F(Post, AnEditedRowIsUpdatedInPlaceEvenWithItsOwnValues) {
    const int code = fixture::shampooTwoPictures;
    openPictures(code);
    const std::string first = pictures.fieldByName("codigo").text();
    const std::string second =
        stored("SELECT foto FROM catalog_post.fotoproduto WHERE codprod=" + std::to_string(code) +
               " AND codigo<>" + first);
    // MariaDB by default counts the rows an UPDATE changes, not those it matches. Equal values
    // would then give 0, the same count as for a deleted row, and this post would fail as a lost
    // row.
    pictures.edit();
    pictures.fieldByName("codprod").setText(std::to_string(code));
    pictures.post(); // the same values: matched, so not taken for a lost row
    pictures.edit();
    pictures.fieldByName("foto").setText("Água nova");
    pictures.post();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM catalog_post.fotoproduto WHERE codprod=" + std::to_string(code)),
              "2");
    EXPECT_EQ(stored("SELECT foto FROM catalog_post.fotoproduto WHERE codigo=" + first), "Água nova");
    // The product's other picture must keep its text, which shows that the update was limited to
    // the row with key `first`.
    EXPECT_EQ(stored("SELECT foto FROM catalog_post.fotoproduto WHERE codprod=" + std::to_string(code) +
                     " AND codigo<>" + first),
              second);
}

TEST_F(Post, ARowDeletedByAnotherUserIsNotReportedAsStored) {
    openPictures(fixture::soapJpeg);
    // Deleted after the query has read the row, so the query still shows it and can edit it.
    catalog.admin().execute("DELETE FROM catalog_post.fotoproduto WHERE codprod=" +
                            std::to_string(fixture::soapJpeg));
    pictures.edit();
    pictures.fieldByName("foto").setText("perdida");
    EXPECT_EQ(errorOf(&Query::post),
              "qryImagePro: The row to update was not found: another user has changed or deleted it");
    // The edit stays open with its text, so the user's input is not lost with the row.
    EXPECT_EQ(pictures.state(), QueryState::Edit);
    EXPECT_EQ(pictures.fieldByName("foto").text(), "perdida");
}

TEST_F(Post, ATableWithoutAKeyChangesOneRowFoundByAllItsValues) {
    catalog.admin().execute("CREATE TABLE catalog_post.semchave (codprod INT, foto TEXT)");
    // The two equal rows both match a search by all values, so the update has to stop at one:
    // afterwards one row reads 'mudada' and one still 'igual'.
    catalog.admin().execute(
        "INSERT INTO catalog_post.semchave VALUES (1, 'igual'), (1, 'igual'), (2, 'outra')");
    // The order puts a row with codprod 1 first, and so makes it the current one.
    pictures.appendLine("select * from semchave order by codprod");
    pictures.open();
    pictures.edit();
    pictures.fieldByName("foto").setText("mudada");
    pictures.post();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM catalog_post.semchave WHERE foto='mudada'"), "1");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM catalog_post.semchave WHERE foto='igual'"), "1");
    // Takes away both rows with codprod 1, the changed one included, so the next post finds no row
    // with the values it last stored.
    catalog.admin().execute("DELETE FROM catalog_post.semchave WHERE codprod=1");
    pictures.edit();
    pictures.fieldByName("foto").setText("de novo");
    EXPECT_NE(errorOf(&Query::post).find("was not found"), std::string::npos);
}

TEST_F(Post, APictureOverTheServersLimitIsRefusedAndTheConnectionStays) {
    // The limit is global to the server and would outlast this test, so the old value is read
    // first and the guard puts it back however the test ends.
    const std::string limitBefore = catalog.admin().scalar("SELECT @@GLOBAL.max_allowed_packet");
    catalog.admin().execute("SET GLOBAL max_allowed_packet=1048576");
    const ScopeGuard restoreLimit(
        [&] { catalog.admin().execute("SET GLOBAL max_allowed_packet=" + limitBefore); });
    // A session takes its packet limit from the global value when it connects, so one already open
    // would keep the old limit.
    Connection limited(catalog.settings());
    Query record(limited, "qryImagePro");
    record.appendLine("select * from fotoproduto where codprod=" + std::to_string(fixture::soapJpeg));
    record.open();
    const std::string before = record.fieldByName("foto").text();
    record.edit();
    // 1048576 + 1000 = 1049576 bytes, the size the message names; the value alone is over the
    // limit, before the rest of the statement is counted.
    record.fieldByName("foto").setText(std::string(1048576 + 1000, 'A'));
    std::string message;
    try {
        record.post();
    } catch (const DatabaseError& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "qryImagePro: The picture is too large for the server's limit: the value of 'foto' has "
              "1049576 bytes, and the server accepts at most 1048576 bytes (max_allowed_packet)");
    // The server drops a connection that sends it too large a packet, so a connection still up
    // matters as much as the message.
    EXPECT_TRUE(limited.isConnected());
    EXPECT_EQ(stored("SELECT foto FROM catalog_post.fotoproduto WHERE codprod=" +
                     std::to_string(fixture::soapJpeg)),
              before);

    // No new edit() is needed: the refused post left the row in its edit.
    record.fieldByName("foto").setText(std::string(900000, 'B')); // sent in pieces, within the limit
    record.post();
    EXPECT_EQ(stored("SELECT LENGTH(foto) FROM catalog_post.fotoproduto WHERE codprod=" +
                     std::to_string(fixture::soapJpeg)),
              "900000");
}

TEST_F(Post, RefreshReturnsToTheRowByItsKeyAndLocateMovesByNumber) {
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    list.open();
    ASSERT_TRUE(list.locate("CODPROD", std::to_string(fixture::lipstickBmp)));
    const int row = list.currentRow();
    // The renamed product used to sort after the lipstick; now it comes first and pushes the
    // lipstick one place down. Had refresh() kept the index instead of the key, another product
    // would be current.
    catalog.admin().execute("UPDATE catalog_post.cadprod SET descricao='AAA PRIMEIRO' WHERE codprod=" +
                            std::to_string(fixture::deodorantNoReference));
    list.refresh();
    EXPECT_EQ(list.currentRow(), row + 1) << "a new first row moved the product down";
    EXPECT_EQ(list.fieldByName("codprod").text(), std::to_string(fixture::lipstickBmp));

    // A failed search leaves the current row where it was.
    EXPECT_FALSE(list.locate("codprod", "999"));
    EXPECT_EQ(list.fieldByName("codprod").text(), std::to_string(fixture::lipstickBmp));
    // The column is a number, so "+0101" is compared as 101 and finds the soap.
    EXPECT_TRUE(list.locate("codprod", "+0" + std::to_string(fixture::soapJpeg)));
    EXPECT_EQ(list.fieldByName("codprod").text(), std::to_string(fixture::soapJpeg));
    // Text that is no number is an error for a numeric column, not merely a search without a
    // match.
    EXPECT_THROW(list.locate("codprod", "abc"), DatabaseError);
    EXPECT_FALSE(list.locate("descricao", "batom matte vermelho paixão")) << "text compares case-sensitively";

    // The search leaves out products marked this way, so refresh() no longer finds the current key
    // and falls back to the first row.
    catalog.admin().execute("UPDATE catalog_post.cadprod SET excluido='S' WHERE codprod=" +
                            std::to_string(fixture::soapJpeg));
    list.refresh();
    EXPECT_EQ(list.currentRow(), 0) << "the row left the result";
}
