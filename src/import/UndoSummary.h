#pragma once

#include "import/UndoImport.h"

#include <string>
#include <vector>

namespace quelmora::import {

// What to do when products were left alone because later imports wrote over them, one line per later
// import's report: "3 produtos ficaram com a imagem de uma importação posterior: desfaça primeiro a do
// relatório /…/relatorio.csv e depois desfaça esta de novo". Empty when there were none. The command line
// and the window say the same.
std::string laterImportAdvice(const std::vector<UndoResult>& results);

} // namespace quelmora::import
