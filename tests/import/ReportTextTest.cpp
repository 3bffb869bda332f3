#include "import/ReportText.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace quelmora::import;

namespace {

struct TextCase {
    std::string_view text;
    std::string_view expected;
};

// The texts are kept in tables in the order of their enumerations: a value out of place shows here.
const TextCase textCases[] = {
    {reportText(FileKind::Jpeg), "JPEG"},
    {reportText(FileKind::NotAPicture), "não é JPEG nem BMP"},
    {reportText(FileKind::Empty), "arquivo vazio"},
    {reportText(FileKind::Unreadable), "arquivo ilegível"},
    {reportText(MatchWay::Barcode), "pelo código de barras"},
    {reportText(MatchWay::Reference), "pela referência"},
    {reportText(MatchWay::Code), "pelo código"},
    {reportText(MatchOutcome::NoProduct), "sem produto"},
    {reportText(MatchOutcome::SeveralProducts), "vários produtos"},
    {reportText(MatchOutcome::Duplicate), "duplicado"},
    {reportText(ProductStatus::HasPicture), "já tem imagem"},
    {reportText(ProductStatus::Excluded), "excluído"},
    {reportText(ProductStatus::OffLine), "fora de linha"},
};

TEST(ReportText, NamesEachOutcomeWayAndStatusInTheReportsWords) {
    for (const TextCase& c : textCases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
