/*
 * Builds a connection in two steps, first reading the server's name into it and then connecting,
 * and turns the expected failure of either step into a message and a null result.
 */
#include "cli/ServerConnection.h"

#include "catalog/DatabaseError.h"
#include "cli/Console.h"
#include "config/InOutError.h"

#include <string>

namespace quelmora::cli {

std::unique_ptr<catalog::Connection> connectAsTheWindow(const config::ServerFilePlaces& places,
                                                        std::FILE* err) {
    auto connection = std::make_unique<catalog::Connection>();
    try {
        // The callback puts the name into the connection, so this has to come before connect().
        const auto state = config::loadServerName(
            places, [&connection](const std::string& server) { connection->setServer(server); });
        if (state == config::ServerFileState::Missing) {
            printLine(err, std::string(config::missingServerFileText) + ": " +
                               config::serverFilePath(places).string());
            return nullptr;
        }
    } catch (const config::InOutError& e) {
        printLine(err, "Não foi possível ler " + config::serverFilePath(places).string() + ": " + e.what());
        return nullptr;
    }
    // Only DatabaseError is turned into null here; another exception passes to the caller, and the
    // unique_ptr frees the connection.
    try {
        connection->connect();
    } catch (const catalog::DatabaseError& e) {
        printLine(err, "Sem conexão com " + connection->server() + ": " + e.what());
        return nullptr;
    }
    return connection;
}

} // namespace quelmora::cli
