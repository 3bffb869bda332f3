#pragma once

#include "import/ImportRun.h"
#include "import/Plan.h"
#include "import/ReportSeal.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelmora::import {

// The counts the report opens with.
struct ReportSummary {
    std::size_t stored = 0;   // Stored
    std::size_t replaced = 0; // Replaced
    std::size_t skipped = 0;  // not written on purpose: Skip or None, or Skipped just before writing
    std::size_t failed = 0;   // Failed or Unknown
    std::size_t notDone = 0;  // to be written, but the run ended first
};

ReportSummary summarize(const Plan& plan, const RunResult& result);

// The summary in one line of Brazilian Portuguese: "12 gravadas, 3 substituídas, 40 ignoradas, 1 com falha".
std::string summaryText(const ReportSummary& summary);

// What the user is told of a picture of another format before anything is written.
inline constexpr std::string_view convertedText = "a imagem será convertida para JPEG";

// What the preview and the report add to a file's status: the products a name found, the file that keeps a
// duplicate's product, the product whose barcode a conflicting picture shows, the sizes of a file too large,
// the system's word on an unreadable one, the conversion of a picture of another format ("PNG: a imagem será
// convertida para JPEG"); then why its picture could not be searched for barcodes, when it could not.
std::string statusNote(const Plan& plan, const PlanRow& row);

// How the file found its product: the way, and the copy suffix when one was taken off; empty for none.
std::string matchText(const PlanRow& row);

// The report's columns, in order. Undo reads them back by these names.
namespace reportColumn {
inline constexpr std::string_view file = "arquivo";
inline constexpr std::string_view product = "produto";
inline constexpr std::string_view description = "descricao";
inline constexpr std::string_view match = "correspondencia";
inline constexpr std::string_view status = "situacao";
inline constexpr std::string_view action = "acao";
inline constexpr std::string_view outcome = "resultado";
inline constexpr std::string_view message = "mensagem";
inline constexpr std::string_view pictureRow = "linha_foto";
inline constexpr std::string_view previous = "anterior";
inline constexpr std::string_view keptFile = "arquivo_anterior";
inline constexpr std::string_view digest = "sha256";
inline constexpr std::string_view seal = "assinatura"; // lineSeal of the line's other cells, the last column
} // namespace reportColumn

// How the report writes what a picture row held before: "sem linha", "nulo", "vazio", "guardada".
std::string_view previousText(PreviousPicture previous);

// The report as CSV: UTF-8, a header row, one line per file of the plan, with what undo needs to put the
// catalogue back, each line sealed with `key`. The window's "Salvar relatório" and the command line write
// this same text.
std::string reportCsv(const Plan& plan, const RunResult& result, const ReportKey& key);

// Writes reportCsv, sealed with the user's key, to `file`, replacing it, readable by the user only. Throws
// std::system_error when it cannot be written, std::runtime_error when the key cannot be had.
void writeReportCsv(const std::filesystem::path& file, const Plan& plan, const RunResult& result);

} // namespace quelmora::import
