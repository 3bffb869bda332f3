/*
 * Stores one encoded picture into one product inside a transaction, and finds out afterwards what
 * became of a write cut off by a lost connection. write() wraps writeInTransaction() and turns its
 * exceptions into results, or into WriteInterrupted when the connection is gone. The inner method
 * locks and checks the product, keeps the old picture in a file, sends the new one and commits, in
 * that order. checkInterruptedWrite() later looks for the picture's digest in the product's rows.
 */
#include "import/PictureWriter.h"

#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"
#include "catalog/PictureImportStatements.h"
#include "catalog/PreparedStatement.h"
#include "catalog/Result.h"
#include "catalog/Transaction.h"
#include "import/KeptPicture.h"
#include "import/Matcher.h"

#include <charconv>
#include <optional>
#include <system_error>

namespace quelmora::import {
namespace {

std::optional<std::string> textOf(std::optional<std::string_view> cell) {
    return cell ? std::optional<std::string>(*cell) : std::nullopt;
}

// A null cell, or one that does not start with a number, gives 0.
std::uint64_t numberOf(std::optional<std::string_view> cell) {
    std::uint64_t number = 0;
    if (cell)
        std::from_chars(cell->data(), cell->data() + cell->size(), number);
    return number;
}

// Whether the file's name (or, for a file matched by its picture, a barcode the picture shows) still finds
// the product as the plan found it, by the product's keys as they are now (the first row of
// productWithFirstPictureForUpdate).
bool stillMatches(const catalog::RowSet& product, const PlanRow& row) {
    const int code = row.match.candidates.front().code;
    // The matcher knows this one product, so another product's barcode in the picture finds
    // nothing here, and a conflict the user chose to write still passes.
    const Matcher matcher({ProductKeys{
        .code = code, .reference = textOf(product.cell(0, 1)), .barcode = textOf(product.cell(0, 2))}});
    const FileMatch match =
        matchFiles(matcher, {{row.file.path.filename().string(), numbersShown(row.photo)}}).front();
    // The way must be the same as well: a name that found the product by its reference and now
    // finds it just by its code counts as changed.
    return match.outcome == MatchOutcome::Matched &&
           match.candidates.front().way == row.match.candidates.front().way;
}

bool holdsPictureText(std::string_view text) {
    // Only spaces count as blank, so empty text and "   " hold no picture, while a line break
    // would count as one.
    return text.find_first_not_of(' ') != std::string_view::npos;
}

FileResult failed(std::string message) {
    FileResult result;
    result.outcome = FileOutcome::Failed;
    result.message = std::move(message);
    return result;
}

FileResult skipped(std::string message) {
    FileResult result;
    result.outcome = FileOutcome::Skipped;
    result.message = std::move(message);
    return result;
}

} // namespace

PictureWriter::PictureWriter(catalog::Connection& connection, std::filesystem::path keptFolder)
    : m_connection(connection)
    , m_keptFolder(std::move(keptFolder)) {}

PictureWriter::~PictureWriter() = default;

catalog::PreparedStatement& PictureWriter::prepared(std::unique_ptr<catalog::PreparedStatement>& statement,
                                                    const catalog::Statement& text) {
    // The statement is prepared at its first use and then reused; an emptied pointer, as write()
    // leaves after a server error, makes the next call prepare it again.
    if (!statement)
        statement = std::make_unique<catalog::PreparedStatement>(m_connection, text);
    return *statement;
}

FileResult PictureWriter::write(const PlanRow& row, Action action, const EncodedPicture& picture) {
    // These two live outside the try block so that the handler can still read how far the write
    // got when the exception came.
    FileResult result;
    bool pictureSent = false;
    try {
        return writeInTransaction(row, action, picture, result, pictureSent);
    } catch (const catalog::DatabaseError& error) {
        // The statements are prepared afresh after any error of the server: it may have dropped them.
        m_update.reset();
        m_insert.reset();
        // A live connection means the server refused this one product, and the run can go on. A
        // lost one is thrown to the caller, with the result attached only if the picture may have
        // reached the server.
        if (!m_connection.isConnected())
            throw WriteInterrupted(error.what(), pictureSent ? std::optional(result) : std::nullopt);
        return failed(error.what());
    } catch (const std::system_error& error) {
        // The picture about to be replaced could not be kept: nothing is replaced without it.
        return failed(error.what());
    }
}

// Fills `result` as it goes, and sets `pictureSent` just before the picture goes to the server.
FileResult PictureWriter::writeInTransaction(const PlanRow& row, Action action, const EncodedPicture& picture,
                                             FileResult& result, bool& pictureSent) {
    const int code = row.match.candidates.front().code;
    catalog::Transaction transaction(m_connection);
    const std::optional<catalog::Result> read =
        catalog::runStatement(m_connection, catalog::productWithFirstPictureForUpdate(code).text());
    // The returns from here to the commit leave the transaction uncommitted, so a skipped product
    // is not changed.
    if (!read || read->rows.rowCount() == 0)
        return skipped("o produto não existe mais");
    const catalog::RowSet& product = read->rows;
    if (!stillMatches(product, row))
        return skipped("o produto mudou desde a prévia: o nome do arquivo não o encontra mais");
    // Cell 3 is the id of the product's first picture row and cell 4 its text. A row can exist
    // with null or blank text, and then it is updated instead of a second one being inserted.
    const bool hasRow = product.cell(0, 3).has_value();
    const std::optional<std::string_view> previous = product.cell(0, 4);
    const bool hadPicture = previous && holdsPictureText(*previous);
    // The plan may have seen no picture where there is one now; without Replace, the picture found
    // under the lock wins.
    if (hadPicture && action != Action::Replace)
        return skipped("o produto ganhou uma imagem depois da prévia; ela foi mantida");

    result.digest = picture.digest;
    // The outcome follows the text found now: a row holding "   " is reported as Stored, although
    // its old text is kept below.
    result.outcome = hadPicture ? FileOutcome::Replaced : FileOutcome::Stored;
    // Blank text is no picture, but undo puts back what another program wrote, so it is kept as well.
    if (previous && !previous->empty()) {
        result.previous = PreviousPicture::Kept;
        // The old text goes to its file before the update is sent, so a failure to keep it throws
        // while the database still holds it.
        result.keptFile = keepPicture(m_keptFolder, code, *previous);
    } else if (hasRow) {
        result.previous = previous ? PreviousPicture::Empty : PreviousPicture::Null;
    }
    // Set before execute, because a connection lost during execute or commit leaves it open
    // whether the server took the picture.
    pictureSent = true;
    if (hasRow) {
        result.pictureRow = numberOf(product.cell(0, 3));
        const catalog::StatementValue values[] = {std::string_view(picture.text),
                                                  static_cast<std::int64_t>(result.pictureRow)};
        prepared(m_update, catalog::updatePictureText()).execute(values);
    } else {
        const catalog::StatementValue values[] = {std::int64_t{code}, std::string_view(picture.text)};
        catalog::PreparedStatement& insert = prepared(m_insert, catalog::insertPictureRow());
        insert.execute(values);
        // If the connection drops before this line, pictureRow is not known yet;
        // checkInterruptedWrite() fills it in from the row it finds.
        result.pictureRow = insert.insertId();
    }
    transaction.commit();
    return result;
}

FileResult checkInterruptedWrite(catalog::Connection& connection, int code, FileResult intended) {
    try {
        const std::optional<catalog::Result> rows =
            catalog::runStatement(connection, catalog::pictureDigestsOf(code).text());
        // Any picture row of the product may hold the digest, since an inserted row need not be
        // the first. A null digest equals no text and is passed over.
        for (std::size_t row = 0; rows && row < rows->rows.rowCount(); ++row) {
            if (rows->rows.cell(row, 1) == std::string_view(intended.digest)) {
                intended.pictureRow = numberOf(rows->rows.cell(row, 0));
                return intended;
            }
        }
        // The default FileResult already has the outcome NotWritten, so only the message is added.
        FileResult notWritten;
        notWritten.message = "a conexão caiu antes de a imagem ser gravada";
        // Reached when the server answered and no row has the digest. Failing to get an answer
        // goes to the handler below, since that proves nothing about the picture.
        return notWritten;
    } catch (const std::exception& error) {
        FileResult unknown;
        unknown.outcome = FileOutcome::Unknown;
        unknown.message =
            std::string("a conexão caiu durante a gravação e não foi possível conferir: ") + error.what();
        return unknown;
    }
}

} // namespace quelmora::import
