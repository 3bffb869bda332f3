#include "import/ReportText.h"

#include <array>

namespace quelmora::import {
namespace {

// Each table follows the order of its enumeration.
constexpr std::array<std::string_view, 5> fileKindTexts{"JPEG", "BMP", "não é JPEG nem BMP", "arquivo vazio",
                                                        "arquivo ilegível"};
constexpr std::array<std::string_view, 3> matchWayTexts{"pelo código de barras", "pela referência",
                                                        "pelo código"};
constexpr std::array<std::string_view, 4> outcomeTexts{"encontrado", "sem produto", "vários produtos",
                                                       "duplicado"};
constexpr std::array<std::string_view, 3> statusTexts{"já tem imagem", "excluído", "fora de linha"};

template <std::size_t N, typename Enum>
std::string_view textOf(const std::array<std::string_view, N>& texts, Enum value) {
    return texts.at(static_cast<std::size_t>(value));
}

} // namespace

std::string_view reportText(FileKind kind) {
    return textOf(fileKindTexts, kind);
}

std::string_view reportText(MatchWay way) {
    return textOf(matchWayTexts, way);
}

std::string_view reportText(MatchOutcome outcome) {
    return textOf(outcomeTexts, outcome);
}

std::string_view reportText(ProductStatus status) {
    return textOf(statusTexts, status);
}

} // namespace quelmora::import
