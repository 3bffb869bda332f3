#include "import/UndoImport.h"

#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/PreparedStatement.h"
#include "catalog/Result.h"
#include "catalog/Transaction.h"
#include "import/Csv.h"
#include "import/ImportReport.h"
#include "import/KeptPicture.h"
#include "import/ReportText.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quelmora::import {
namespace {

// What undo needs of one written file of the report.
struct WrittenFile {
    std::string file;
    int code = 0;
    std::uint64_t pictureRow = 0;
    PreviousPicture previous = PreviousPicture::NoRow;
    std::filesystem::path keptFile;
    std::string digest;
};

template <typename Number> Number numberOf(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("o relatório tem um número ilegível: \"" + std::string(text) + "\"");
    return number;
}

PreviousPicture previousOf(std::string_view text) {
    for (const PreviousPicture previous :
         {PreviousPicture::NoRow, PreviousPicture::Null, PreviousPicture::Empty, PreviousPicture::Kept})
        if (previousText(previous) == text)
            return previous;
    throw std::runtime_error("o relatório diz de uma imagem anterior desconhecida: \"" + std::string(text) +
                             "\"");
}

std::vector<WrittenFile> writtenFilesOf(const std::filesystem::path& reportCsv) {
    std::ifstream stream(reportCsv, std::ios::binary);
    if (!stream)
        throw std::runtime_error("não foi possível ler o relatório " + reportCsv.string());
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const std::vector<std::vector<std::string>> records = parseCsv(text);
    if (records.empty())
        throw std::runtime_error("o relatório " + reportCsv.string() + " está vazio");
    const std::vector<std::string>& header = records.front();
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
    std::vector<WrittenFile> written;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string>& record = records[i];
        if (record.size() != header.size())
            throw std::runtime_error("a linha " + std::to_string(i + 1) +
                                     " do relatório não tem todas as colunas");
        if (record[outcome] != reportText(FileOutcome::Stored) &&
            record[outcome] != reportText(FileOutcome::Replaced))
            continue;
        written.push_back({.file = record[file],
                           .code = numberOf<int>(record[product]),
                           .pictureRow = numberOf<std::uint64_t>(record[pictureRow]),
                           .previous = previousOf(record[previous]),
                           .keptFile = record[keptFile],
                           .digest = record[digest]});
    }
    return written;
}

UndoResult undoOne(catalog::Connection& connection, const WrittenFile& written) {
    UndoResult result{
        .file = written.file, .code = written.code, .outcome = UndoOutcome::Skipped, .message = {}};
    catalog::Transaction transaction(connection);
    const std::optional<catalog::Result> state =
        catalog::runStatement(connection, catalog::pictureRowStateForUpdate(written.pictureRow).text());
    if (!state || state->rows.rowCount() == 0) {
        result.message = "a linha da imagem não existe mais";
        return result;
    }
    if (state->rows.cell(0, 0) != std::string_view(std::to_string(written.code)) ||
        state->rows.cell(0, 1) != std::string_view(written.digest)) {
        result.message = "a imagem foi alterada depois da importação; ela foi mantida";
        return result;
    }
    const catalog::StatementValue row = static_cast<std::int64_t>(written.pictureRow);
    if (written.previous == PreviousPicture::NoRow) {
        catalog::PreparedStatement remove(connection, catalog::deletePictureRow());
        remove.execute(std::span(&row, 1));
        result.outcome = UndoOutcome::Removed;
    } else {
        const std::string kept =
            written.previous == PreviousPicture::Kept ? keptPictureText(written.keptFile) : std::string();
        const catalog::StatementValue text = written.previous == PreviousPicture::Null
                                                 ? catalog::StatementValue()
                                                 : catalog::StatementValue(std::string_view(kept));
        catalog::PreparedStatement update(connection, catalog::updatePictureText());
        const catalog::StatementValue values[] = {text, row};
        update.execute(values);
        result.outcome = UndoOutcome::Restored;
    }
    transaction.commit();
    return result;
}

} // namespace

std::vector<UndoResult> undoImport(catalog::Connection& connection, const std::filesystem::path& reportCsv) {
    std::vector<UndoResult> results;
    for (const WrittenFile& written : writtenFilesOf(reportCsv)) {
        try {
            results.push_back(undoOne(connection, written));
        } catch (const catalog::DatabaseError& error) {
            if (!connection.isConnected())
                throw; // the server is gone: what was undone so far stays undone, the rest is for a later run
            results.push_back({.file = written.file,
                               .code = written.code,
                               .outcome = UndoOutcome::Failed,
                               .message = error.what()});
        } catch (const std::system_error& error) {
            results.push_back({.file = written.file,
                               .code = written.code,
                               .outcome = UndoOutcome::Failed,
                               .message = error.what()});
        }
    }
    return results;
}

} // namespace quelmora::import
