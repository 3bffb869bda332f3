/*
 * Compares the SQL text the catalogue's statement builders return with texts written out by hand,
 * without a server. The table calls the builders while the test program is still initialising its
 * globals, so a builder that throws there ends the program before a test runs. One parameterised
 * test then reads the finished statements case by case. Separate tests cover the refusal of
 * barcodes that are not plain digits and the way a Statement joins its lines.
 */
#include "catalog/ProductStatements.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace quelmora::catalog;

namespace {

// One builder call with the text it must give. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores and must be unique in the table.
struct StatementCase {
    const char* name;
    Statement statement;
    std::string text;
};

// The texts the server receives, written out in full: other programs' logs and the catalogue's owners read
// them, so a change of a single byte is a change of behaviour.
const StatementCase statementCases[] = {
    {"AllProducts", allProducts(), "select * from cadprod"},
    {"SearchWithoutText", productSearch("", PictureFilter::Any),
     "select * from cadprod\r\n"
     "where ( descricao like '%%'\r\n"
     " OR REFERENCIA like '%%')\r\n"
     "and foradelinha='N'\r\n"
     "and excluido='N'\r\n"
     "and revenda='S'\r\n"
     "order by descricao\r\n"
     "limit 100"},
    {"SearchForEscapedText", productSearch("D\\'\xC3\x81GUA", PictureFilter::Any),
     "select * from cadprod\r\n"
     "where ( descricao like '%D\\'\xC3\x81GUA%'\r\n"
     " OR REFERENCIA like '%D\\'\xC3\x81GUA%')\r\n"
     "and foradelinha='N'\r\n"
     "and excluido='N'\r\n"
     "and revenda='S'\r\n"
     "order by descricao\r\n"
     "limit 100"},
    {"SearchWithoutPicture", productSearch("SAB", PictureFilter::WithoutPicture),
     "select cadprod.*,fotoproduto.codigo from cadprod\r\n"
     "left join fotoproduto on fotoproduto.codprod=cadprod.codprod\r\n"
     "where ( descricao like '%SAB%'\r\n"
     " OR REFERENCIA like '%SAB%')\r\n"
     "and foradelinha='N'\r\n"
     "and excluido='N'\r\n"
     "and revenda='S'\r\n"
     "and (fotoproduto.codigo=0 or fotoproduto.codigo is null)\r\n"
     "order by descricao\r\n"
     "limit 100"},
    {"PictureRows", productPictureRows("1234"), "select * from fotoproduto\r\nwhere codprod=1234"},
    {"PictureRowsWithoutProduct", productPictureRows(""), "select * from fotoproduto\r\nwhere codprod="},
    {"FirstPictureRow", firstPictureRow(101),
     "select codigo,cast(foto as binary),sha2(foto,256) from fotoproduto\r\nwhere codprod=101\r\norder by "
     "codigo limit 1"},
    {"PictureTextForUpdate", pictureTextForUpdate(3000000000),
     "select cast(foto as binary) from fotoproduto\r\nwhere codigo=3000000000 for update"},
    {"PictureRowStatesForUpdate", pictureRowStatesForUpdate(-7),
     "select codigo,sha2(foto,256) from fotoproduto\r\nwhere codprod=-7\r\norder by codigo for update"},
    {"RemovePictureRow", removePictureRow(12), "delete from fotoproduto where codigo=12"},
    {"RestorePictureRow", restorePictureRow(12, 101),
     "insert into fotoproduto (codigo,codprod,foto)\r\nvalues (12,101,?)"},
    {"RestorePictureText", restorePictureText(12), "update fotoproduto set foto=? where codigo=12"},
    {"ProductsWithBarcodes", productsWithBarcodes({"07891234001016", "7891234001016"}),
     "select codprod,descricao,ean13 from cadprod\r\nwhere trim(ean13) in "
     "('07891234001016','7891234001016')"},
};

class ProductStatements : public ::testing::TestWithParam<StatementCase> {};

// The comparison covers the whole text, so a lost CR, a different letter case or an extra space
// fails it too.
TEST_P(ProductStatements, AreSentExactlyAsWritten) {
    EXPECT_EQ(GetParam().statement.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Catalog, ProductStatements, ::testing::ValuesIn(statementCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A barcode number reaches the statement only as digits.
TEST(ProductStatementsWithBarcodes, RefuseAnythingButDigits) {
    // Each bad number comes second, after a good one, so a check of the first number alone would
    // not pass. The last one is two bytes outside ASCII.
    for (const char* number : {"7891234001016' or '1'='1", "", "78912 34001016", "\xD9\xA1"})
        EXPECT_THROW(productsWithBarcodes({"7891234001016", number}), std::invalid_argument) << number;
}

// An empty first line still counts as a line: "" and then "a" give "\r\na", so the separator can't
// depend on whether the text so far is empty. After clear() the next line is a first line again,
// with no CR LF before it.
TEST(Statement, JoinsItsLinesWithCrLfAndStartsAfreshWhenCleared) {
    Statement statement;
    EXPECT_EQ(statement.text(), "");
    statement.appendLine("");
    statement.appendLine("a");
    EXPECT_EQ(statement.text(), "\r\na");
    statement.clear();
    statement.appendLine("b");
    EXPECT_EQ(statement, Statement{"b"});
}

} // namespace
