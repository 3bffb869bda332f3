#pragma once

#include "catalog/PreparedStatement.h"
#include "import/EncodedPicture.h"
#include "import/ImportRun.h"
#include "import/Plan.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quelmora::catalog {
class Connection;
}

namespace quelmora::import {

// The server was lost while a product was being written. When the picture had been sent, it is unknown
// whether the product holds it until the server is asked again.
class WriteInterrupted : public std::runtime_error {
public:
    WriteInterrupted(const std::string& message, std::optional<FileResult> sent)
        : std::runtime_error(message)
        , m_sent(std::move(sent)) {}
    // When the picture had been sent: the result the write would have had.
    const std::optional<FileResult>& sent() const noexcept { return m_sent; }

private:
    std::optional<FileResult> m_sent;
};

// Writes files' pictures into their products on one connection, each product in a transaction of its own.
// The product and its first picture row are read again first (locked): a product gone or no longer found by
// the file's name, or one that was given a picture after the plan when the action is Store, is skipped and
// left as it is. A picture about to be replaced is kept in `keptFolder` first. Errors of the server end in a
// Failed result, the product untouched; a lost server throws WriteInterrupted.
class PictureWriter {
public:
    PictureWriter(catalog::Connection& connection, std::filesystem::path keptFolder);
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    FileResult write(const PlanRow& row, Action action, const EncodedPicture& picture);

private:
    FileResult writeInTransaction(const PlanRow& row, Action action, const EncodedPicture& picture,
                                  FileResult& result, bool& pictureSent);
    // The statements are prepared once for the whole run.
    catalog::PreparedStatement& prepared(std::unique_ptr<catalog::PreparedStatement>& statement,
                                         const catalog::Statement& text);

    catalog::Connection& m_connection;
    std::filesystem::path m_keptFolder;
    std::unique_ptr<catalog::PreparedStatement> m_update;
    std::unique_ptr<catalog::PreparedStatement> m_insert;
};

// After a WriteInterrupted with the picture sent: asks the server (connecting again) whether the product
// holds the picture whose digest `intended` names. Gives `intended` (the result as if all went well) when it
// does, NotWritten when it does not, Unknown when the server cannot be asked.
FileResult checkInterruptedWrite(catalog::Connection& connection, int code, FileResult intended);

} // namespace quelmora::import
