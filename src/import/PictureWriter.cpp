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

std::uint64_t numberOf(std::optional<std::string_view> cell) {
    std::uint64_t number = 0;
    if (cell)
        std::from_chars(cell->data(), cell->data() + cell->size(), number);
    return number;
}

// Whether the file's name still finds the product as the plan found it, by the product's keys as they are.
bool stillMatches(const catalog::Result& product, const PlanRow& row) {
    if (product.rows.rowCount() == 0)
        return false;
    const int code = row.match.candidates.front().code;
    const Matcher matcher({ProductKeys{.code = code,
                                       .reference = textOf(product.rows.cell(0, 1)),
                                       .barcode = textOf(product.rows.cell(0, 2))}});
    const FileMatch match = matcher.match(row.file.path.filename().string());
    return match.outcome == MatchOutcome::Matched &&
           match.candidates.front().way == row.match.candidates.front().way;
}

bool holdsPictureText(std::string_view text) {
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

// The writing of one product, which keeps what it has done so far: a server lost on the way must know
// whether the picture had been sent.
class ProductWrite {
public:
    ProductWrite(catalog::Connection& connection, const PlanRow& row, Action action,
                 const EncodedPicture& picture)
        : m_connection(connection)
        , m_row(row)
        , m_action(action)
        , m_picture(picture)
        , m_code(row.match.candidates.front().code) {}

    FileResult run(const std::filesystem::path& keptFolder) {
        try {
            return write(keptFolder);
        } catch (const catalog::DatabaseError& error) {
            if (!m_connection.isConnected())
                throw WriteInterrupted(error.what(), m_pictureSent ? std::optional(m_result) : std::nullopt);
            return failed(error.what());
        } catch (const std::system_error& error) {
            // The picture about to be replaced could not be kept: nothing is replaced without it.
            return failed(error.what());
        }
    }

private:
    FileResult write(const std::filesystem::path& keptFolder) {
        catalog::Transaction transaction(m_connection);
        const std::optional<catalog::Result> product =
            catalog::runStatement(m_connection, catalog::productKeysOf(m_code).text());
        if (!product || product->rows.rowCount() == 0)
            return skipped("o produto não existe mais");
        if (!stillMatches(*product, m_row))
            return skipped("o produto mudou desde a prévia: o nome do arquivo não o encontra mais");
        const std::optional<catalog::Result> pictureRow =
            catalog::runStatement(m_connection, catalog::firstPictureRowForUpdate(m_code).text());
        const bool hasRow = pictureRow && pictureRow->rows.rowCount() > 0;
        const std::optional<std::string_view> previous = hasRow ? pictureRow->rows.cell(0, 1) : std::nullopt;
        const bool hadPicture = previous && holdsPictureText(*previous);
        if (hadPicture && m_action != Action::Replace)
            return skipped("o produto ganhou uma imagem depois da prévia; ela foi mantida");

        m_result.digest = m_picture.digest;
        m_result.outcome = hadPicture ? FileOutcome::Replaced : FileOutcome::Stored;
        if (hadPicture) {
            m_result.previous = PreviousPicture::Kept;
            m_result.keptFile = keepPicture(keptFolder, m_code, *previous);
        } else if (hasRow) {
            m_result.previous = previous ? PreviousPicture::Empty : PreviousPicture::Null;
        }
        if (hasRow)
            m_result.pictureRow = numberOf(pictureRow->rows.cell(0, 0));
        m_pictureSent = true;
        if (hasRow) {
            catalog::PreparedStatement update(m_connection, catalog::updatePictureText());
            const catalog::StatementValue values[] = {std::string_view(m_picture.text),
                                                      static_cast<std::int64_t>(m_result.pictureRow)};
            update.execute(values);
        } else {
            catalog::PreparedStatement insert(m_connection, catalog::insertPictureRow());
            const catalog::StatementValue values[] = {std::int64_t{m_code}, std::string_view(m_picture.text)};
            insert.execute(values);
            m_result.pictureRow = insert.insertId();
        }
        transaction.commit();
        return m_result;
    }

    catalog::Connection& m_connection;
    const PlanRow& m_row;
    Action m_action;
    const EncodedPicture& m_picture;
    int m_code;
    FileResult m_result;
    bool m_pictureSent = false;
};

} // namespace

FileResult writeProductPicture(catalog::Connection& connection, const PlanRow& row, Action action,
                               const EncodedPicture& picture, const std::filesystem::path& keptFolder) {
    return ProductWrite(connection, row, action, picture).run(keptFolder);
}

FileResult checkInterruptedWrite(catalog::Connection& connection, int code, FileResult intended) {
    try {
        const std::optional<catalog::Result> rows =
            catalog::runStatement(connection, catalog::pictureDigestsOf(code).text());
        for (std::size_t row = 0; rows && row < rows->rows.rowCount(); ++row) {
            if (rows->rows.cell(row, 1) == std::string_view(intended.digest)) {
                intended.pictureRow = numberOf(rows->rows.cell(row, 0));
                return intended;
            }
        }
        FileResult notWritten;
        notWritten.message = "a conexão caiu antes de a imagem ser gravada";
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
