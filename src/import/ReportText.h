#pragma once

#include "import/Matcher.h"
#include "import/PictureSniff.h"

#include <string_view>

namespace quelmora::import {

// The words the import's preview and report use for each outcome, way and status, in Brazilian Portuguese.
std::string_view reportText(FileKind kind);
std::string_view reportText(MatchWay way);
std::string_view reportText(MatchOutcome outcome);
std::string_view reportText(ProductStatus status);

// What the report tells of a copy suffix taken off a file's name before it matched.
inline constexpr std::string_view throughCopySuffixText = "nome de cópia";

} // namespace quelmora::import
