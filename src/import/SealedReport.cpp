/*
 * Reads an import's CSV report back and gives the lines that say a file was stored or replaced,
 * each marked as sealed or not. The header is checked first, then the columns are found by name,
 * and each record is checked against its seal before its cells are believed. A fault in the
 * report's shape throws and gives no lines at all, while a seal that does not match only leaves
 * that line unsealed.
 */
#include "import/SealedReport.h"

#include "import/Csv.h"
#include "import/ImportReport.h"
#include "import/ReportText.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace quelmora::import {
namespace {

// The whole text must be the number: "12" gives 12, while "", " 12", "12x" and a value too large
// for the type give nothing.
template <typename Number> std::optional<Number> numberOf(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops without an error at the first character that is not part of the number, so
    // the end has to be compared as well.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

template <typename Number> Number sealedNumberOf(std::string_view text) {
    if (const std::optional<Number> number = numberOf<Number>(text))
        return *number;
    throw std::runtime_error("o relatório tem um número ilegível: \"" + std::string(text) + "\"");
}

// Tries the word previousText gives for each value, so reading follows the same words. A new
// PreviousPicture value must be added to this list, or its lines throw.
PreviousPicture previousOf(std::string_view text) {
    for (const PreviousPicture previous :
         {PreviousPicture::NoRow, PreviousPicture::Null, PreviousPicture::Empty, PreviousPicture::Kept})
        if (previousText(previous) == text)
            return previous;
    throw std::runtime_error("o relatório diz de uma imagem anterior desconhecida: \"" + std::string(text) +
                             "\"");
}

std::string contentsOf(const std::filesystem::path& reportCsv) {
    std::ifstream stream(reportCsv, std::ios::binary);
    if (!stream)
        throw std::runtime_error("não foi possível ler o relatório " + reportCsv.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace

std::vector<WrittenLine> readWrittenLines(const std::filesystem::path& reportCsv, const ReportKey& key) {
    std::vector<std::vector<std::string>> records = parseCsv(contentsOf(reportCsv));
    if (records.empty())
        throw std::runtime_error("o relatório " + reportCsv.string() + " está vazio");
    std::vector<std::string> header = records.front();
    // The seal must be the last column, because it is taken off the header and off each record by
    // position.
    if (header.empty() || header.back() != reportColumn::seal)
        throw std::runtime_error("o relatório " + reportCsv.string() +
                                 " não tem a coluna assinatura: foi gravado por uma versão anterior do "
                                 "Quelmora, e sem ela não há como saber se as linhas são as que a importação "
                                 "gravou; nada foi desfeito");
    header.pop_back();
    const auto column = [&](std::string_view name) {
        const auto found = std::find(header.begin(), header.end(), name);
        if (found == header.end())
            throw std::runtime_error("o relatório " + reportCsv.string() + " não tem a coluna " +
                                     std::string(name));
        return static_cast<std::size_t>(found - header.begin());
    };
    const std::size_t file = column(reportColumn::file), product = column(reportColumn::product),
                      outcome = column(reportColumn::outcome), pictureRow = column(reportColumn::pictureRow),
                      previous = column(reportColumn::previous), keptFile = column(reportColumn::keptFile),
                      digest = column(reportColumn::digest);
    std::vector<WrittenLine> written;
    for (std::size_t i = 1; i < records.size(); ++i) {
        std::vector<std::string>& record = records[i];
        if (record.size() != header.size() + 1)
            throw std::runtime_error("a linha " + std::to_string(i + 1) +
                                     " do relatório não tem todas as colunas");
        if (record[outcome] != reportText(FileOutcome::Stored) &&
            record[outcome] != reportText(FileOutcome::Replaced))
            continue;
        // The seal comes off before the check, so the record matches the header cell for cell and
        // the seal is not among the cells it is checked against.
        const std::string seal = std::move(record.back());
        record.pop_back();
        WrittenLine line;
        line.file = record[file];
        // Read before the seal is checked, since an unsealed line is reported with its product
        // too; an unreadable cell gives 0 instead of throwing.
        line.code = numberOf<int>(record[product]).value_or(0);
        line.sealed = isSealed(key, header, record, seal);
        // An unsealed line keeps the defaults of these fields, so an altered cell can neither be
        // acted on nor stop the reading.
        if (line.sealed) {
            line.pictureRow = sealedNumberOf<std::uint64_t>(record[pictureRow]);
            line.previous = previousOf(record[previous]);
            line.keptFile = record[keptFile];
            line.digest = record[digest];
        }
        written.push_back(std::move(line));
    }
    return written;
}

} // namespace quelmora::import
