/*
 * Compares the Portuguese words the report uses for its enumerations with the expected ones, by
 * running through one table of pairs. The overloads of reportText are called while the table is
 * being initialised, before the test body looks at the results.
 */
#include "import/ReportText.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace quelmora::import;

namespace {

// Both members are views and own no characters, so what reportText returns must refer to storage
// that outlives the table.
struct TextCase {
    std::string_view text;
    std::string_view expected;
};

// The texts are kept in tables in the order of their enumerations: a value out of place shows here.
const TextCase textCases[] = {
    {reportText(FileKind::Jpeg), "JPEG"},
    {reportText(FileKind::Convertible), "convertida para JPEG"},
    {reportText(FileKind::NotAPicture), "não é imagem"},
    {reportText(FileKind::Empty), "arquivo vazio"},
    {reportText(FileKind::Unreadable), "arquivo ilegível"},
    {reportText(MatchWay::Barcode), "pelo código de barras"},
    {reportText(MatchWay::Reference), "pela referência"},
    {reportText(MatchWay::Code), "pelo código"},
    {reportText(RowStatus::Ready), "pronto"},
    {reportText(RowStatus::HasPicture), "já tem imagem"},
    {reportText(RowStatus::Excluded), "produto excluído"},
    {reportText(RowStatus::NoProduct), "sem produto"},
    {reportText(RowStatus::TooLarge), "grande demais para o servidor"},
    {reportText(Action::Replace), "substituir"},
    {reportText(Action::None), "nenhuma"},
    {reportText(FileOutcome::NotWritten), "não gravado"},
    {reportText(FileOutcome::Unknown), "resultado desconhecido"},
    {reportText(UndoOutcome::Removed), "removido"},
    {reportText(UndoOutcome::Failed), "falhou"},
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run shows each wrong text.
TEST(ReportText, NamesEachOutcomeWayAndStatusInTheReportsWords) {
    for (const TextCase& c : textCases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
