#pragma once

#include "import/ImportRun.h"
#include "import/Matcher.h"
#include "import/PictureSniff.h"
#include "import/Plan.h"
#include "import/UndoImport.h"

#include <string_view>

namespace quelmora::import {

// The words the import's preview and report use, in Brazilian Portuguese.
std::string_view reportText(FileKind kind);
std::string_view reportText(MatchWay way);
std::string_view reportText(RowStatus status);
std::string_view reportText(Action action);
std::string_view reportText(FileOutcome outcome);
std::string_view reportText(UndoOutcome outcome);

// What the report tells of a copy suffix taken off a file's name before it matched.
inline constexpr std::string_view throughCopySuffixText = "nome de cópia";

} // namespace quelmora::import
