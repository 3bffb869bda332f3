#pragma once

#include "import/ImportRun.h"

#include <chrono>
#include <string>

namespace quelmora::import {

// The run's progress for a person, in Brazilian Portuguese: files done of total, megabytes, rate and the time
// left at that rate, e.g. "12 de 300 arquivos · 5,4 de 120,0 MB · 3,2 MB/s · faltam 0:37". The rate and the
// time left are left out until a first megabyte is done.
std::string progressText(const RunProgress& progress, std::chrono::steady_clock::duration elapsed);

// The planning's progress while the photos are searched for barcodes, e.g. "Procurando códigos de barras nas
// fotos: 12 de 300".
std::string barcodeProgressText(std::size_t done, std::size_t total);

} // namespace quelmora::import
