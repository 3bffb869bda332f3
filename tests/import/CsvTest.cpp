/*
 * Records are written with csvLine and read with parseCsv, and have to come back unchanged. Exact
 * strings pin down the written form as well: CRLF line ends, quotes around the fields that need
 * them, and an apostrophe before cells that a spreadsheet would run.
 */
#include "import/Csv.h"

#include <gtest/gtest.h>

using namespace quelmora::import;

namespace {

TEST(Csv, FieldsWithCommasQuotesAndLineBreaksComeBackAsWritten) {
    const std::vector<std::vector<std::string>> records{
        {"arquivo", "mensagem", "vazio"},
        {"/fotos/a,b.jpg", "disse \"não\"", ""},
        {"linha\r\nquebrada", "ç ã é", "x"},
        {"", "", ""},
    };
    std::string text;
    for (const auto& record : records)
        text += csvLine(record);
    EXPECT_EQ(csvLine(records[1]), "\"/fotos/a,b.jpg\",\"disse \"\"não\"\"\",\r\n");
    EXPECT_EQ(parseCsv(text), records);
    EXPECT_EQ(parseCsv("\xEF\xBB\xBF"
                       "a,b\nc,d"),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}))
        << "a byte order mark, LF line ends and no line end at the end, as an editor may save it";
}

TEST(Csv, CellsASpreadsheetWouldRunAsFormulasAreWrittenAsTextAndReadBackAsTheyWere) {
    // The mark has to be reversible, so a cell that already begins with an apostrophe and a
    // formula sign, or with two apostrophes, gets one more for the reader to take off. "'texto"
    // cannot be mistaken for a marked cell and stays as it is.
    const struct {
        std::string cell;
        std::string written;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";A1)", "\"'=HYPERLINK(\"\"http://x\"\";A1)\""},
        {"+55 11", "'+55 11"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"'=já marcada", "''=já marcada"},
        {"''", "'''"},
        {"'texto", "'texto"},
        {"'", "'"},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvLine({c.cell, "x"}), c.written + ",x\r\n") << c.cell;
        EXPECT_EQ(parseCsv(csvLine({c.cell, c.cell})),
                  (std::vector<std::vector<std::string>>{{c.cell, c.cell}}))
            << c.cell;
    }
}

} // namespace
