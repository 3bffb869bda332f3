/*
 * Maps the import's enumerations to fixed Portuguese words through one table for each, indexed by
 * the enumerator's number. The reportText overloads differ only in the table they hand to textOf.
 * Adding, removing or reordering an enumerator means changing its table the same way. The views
 * returned point at string literals and stay valid for the whole program.
 */
#include "import/ReportText.h"

#include <array>

namespace quelmora::import {
namespace {

// Each table follows the order of its enumeration.
constexpr std::array<std::string_view, 6> fileKindTexts{
    "JPEG", "BMP", "convertida para JPEG", "não é imagem", "arquivo vazio", "arquivo ilegível"};
constexpr std::array<std::string_view, 4> matchWayTexts{"pelo código de barras", "pela referência",
                                                        "pelo código", "pelo código de barras na foto"};
// RowStatus::Duplicate, for example, has number 5 and gives "duplicado". Too few texts would still
// compile and leave the last entries empty; too many would not.
constexpr std::array<std::string_view, rowStatusCount> rowStatusTexts{
    "pronto",        "já tem imagem", "conflito",         "produto excluído",
    "fora de linha", "duplicado",     "vários produtos",  "sem produto",
    "não é imagem",  "arquivo vazio", "arquivo ilegível", "grande demais para o servidor"};
constexpr std::array<std::string_view, 4> actionTexts{"gravar", "substituir", "ignorar", "nenhuma"};
constexpr std::array<std::string_view, 6> fileOutcomeTexts{
    "não gravado", "gravado", "substituído", "ignorado", "falhou", "resultado desconhecido"};
constexpr std::array<std::string_view, 4> undoOutcomeTexts{"restaurado", "removido", "ignorado", "falhou"};

template <std::size_t N, typename Enum>
std::string_view textOf(const std::array<std::string_view, N>& texts, Enum value) {
    // at throws std::out_of_range when an enumerator's number lies past the table's end.
    return texts.at(static_cast<std::size_t>(value));
}

} // namespace

std::string_view reportText(FileKind kind) {
    return textOf(fileKindTexts, kind);
}

std::string_view reportText(MatchWay way) {
    return textOf(matchWayTexts, way);
}

std::string_view reportText(RowStatus status) {
    return textOf(rowStatusTexts, status);
}

std::string_view reportText(Action action) {
    return textOf(actionTexts, action);
}

std::string_view reportText(FileOutcome outcome) {
    return textOf(fileOutcomeTexts, outcome);
}

std::string_view reportText(UndoOutcome outcome) {
    return textOf(undoOutcomeTexts, outcome);
}

} // namespace quelmora::import
