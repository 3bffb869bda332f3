// Text columns of every common character set read as the UTF-8 the server itself converts them to.
#include "ScratchCatalog.h"
#include "catalog/Connection.h"
#include "catalog/Query.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScratchDatabase;

namespace {

// The type and value are pasted into the SQL as they stand, so each must be valid SQL with its own
// quotes.
struct CharsetCase {
    const char* column; // a column of the table `textos`
    const char* type;
    // An expression allows raw bytes as X'..' and long text through REPEAT: 20 characters 5000
    // times make 100000, more than a TEXT column's 65535 bytes, hence the LONGTEXT in that row.
    const char* value; // an SQL expression for the stored value
};

// Byte strings for latin1 include 0x80 to 0x9F, where the server's latin1 differs from ISO 8859-1, and the
// five bytes Windows code page 1252 leaves undefined.
const CharsetCase charsetCases[] = {
    {"latin1_all_high", "VARCHAR(200) CHARACTER SET latin1",
     "X'808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9F'"},
    {"latin1_accents", "VARCHAR(200) CHARACTER SET latin1",
     "X'A0A1A2A3A4A5A6A7A8A9AAABACADAEAFC0C7C3D5E7E3F5E9FF'"},
    {"latin1_ascii_text", "LONGTEXT CHARACTER SET latin1", "REPEAT('/9j/4AAQSkZJRgABAQ+=', 5000)"},
    {"latin1_mixed", "TEXT CHARACTER SET latin1", "'PROTETOR SOLAR FPS 50 AÇAÍ 120ML – € 39'"},
    {"utf8mb4_text", "VARCHAR(100) CHARACTER SET utf8mb4", "'ÇÃO 😀 日本'"},
    {"utf8mb3_text", "VARCHAR(100) CHARACTER SET utf8mb3", "'ÇÃO ü 日本'"},
    {"ucs2_text", "VARCHAR(100) CHARACTER SET ucs2", "'AÇÃO Ω'"},
    {"cp1251_text", "VARCHAR(100) CHARACTER SET cp1251", "'Шампунь 400'"},
    {"ascii_text", "VARCHAR(100) CHARACTER SET ascii", "'REF_100%'"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CharsetCase; failures then show the column's name instead of the struct's bytes.
void PrintTo(const CharsetCase& c, std::ostream* out) {
    *out << c.column;
}

class ColumnCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ColumnCharset, ReadsAsTheServersOwnConversionToUtf8) {
    const CharsetCase& c = GetParam();
    ScratchDatabase database("catalog_charsets");
    database.admin().execute(std::string("CREATE TABLE catalog_charsets.textos (valor ") + c.type + ")");
    database.admin().execute(std::string("INSERT INTO catalog_charsets.textos VALUES (") + c.value + ")");
    Connection connection(database.settings());
    Query texts(connection, "qryTextos");
    // Reads one stored value in three ways: as the client delivers it, as the server converts it,
    // and as hex that shows the stored bytes when the two differ.
    texts.appendLine("select valor, convert(valor using utf8mb4) as convertido, hex(valor) as bytes");
    texts.appendLine("from textos");
    texts.open();
    const std::string expected = texts.fieldByName("convertido").text();
    // Two empty texts would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(texts.fieldByName("valor").text(), expected)
        << c.column << " stored as " << texts.fieldByName("bytes").text();
}

// The column doubles as the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Catalog, ColumnCharset, ::testing::ValuesIn(charsetCases),
                         [](const auto& testCase) { return std::string(testCase.param.column); });

TEST(ColumnCharset, BinaryValuesAndNumbersArriveUnchanged) {
    ScratchDatabase database("catalog_binary");
    database.admin().execute("CREATE TABLE catalog_binary.dados (bytes VARBINARY(10), blob_ LONGBLOB, "
                             "numero DECIMAL(10,2), quando DATE)");
    database.admin().execute(
        "INSERT INTO catalog_binary.dados VALUES (X'00809DFF41', X'C3A9FF', -1234.50, '2026-12-13')");
    Connection connection(database.settings());
    Query data(connection, "qryDados");
    data.appendLine("select * from dados");
    data.open();
    // The explicit length is needed because the first byte is NUL, which would otherwise end the
    // literal at length 0.
    EXPECT_EQ(data.fieldByName("bytes").text(), std::string("\x00\x80\x9D\xFF\x41", 5));
    // These bytes must bypass character set conversion: read as latin1, C3 A9 alone would grow to
    // four bytes of UTF-8.
    EXPECT_EQ(data.fieldByName("blob_").text(), "\xC3\xA9\xFF");
    EXPECT_EQ(data.fieldByName("numero").text(), "-1234.50");
    EXPECT_EQ(data.fieldByName("quando").text(), "2026-12-13");
}

TEST(ColumnCharset, ServerErrorsKeepTheirAccentsAndQuotes) {
    Connection connection;
    Query missing(connection, "qryLista");
    // No such table is created here, so the server's error has to quote the name, whose last
    // letter takes two bytes in UTF-8.
    missing.appendLine("select * from tabela_ç");
    try {
        missing.open();
        FAIL() << "the statement ran";
    } catch (const std::exception& e) {
        // Looks only for the name, so the wording around it may vary.
        EXPECT_NE(std::string(e.what()).find("tabela_ç"), std::string::npos) << e.what();
    }
}

} // namespace
