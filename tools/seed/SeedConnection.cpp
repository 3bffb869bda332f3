/*
 * Wraps one MariaDB client handle and turns failures to connect or to run a statement into
 * SeedError. The constructor connects through reconnect(), which replaces the handle, so a pointer
 * taken from handle() before is dead afterwards. Results are fetched whole and freed before the
 * call returns.
 */
#include "seed/SeedConnection.h"

#include <mysql.h>

namespace quelmora::seed {

void SeedConnection::Close::operator()(st_mysql* db) const noexcept {
    mysql_close(db);
}

SeedConnection::SeedConnection() {
    reconnect();
}

void SeedConnection::reconnect() {
    m_handle.reset(mysql_init(nullptr));
    if (!m_handle)
        throw SeedError("out of memory");
    // The option group has to be named before connecting, as the null password below leaves the
    // password to it.
    mysql_optionsv(m_handle.get(), MYSQL_READ_DEFAULT_GROUP, "quelmora");
    if (!mysql_real_connect(m_handle.get(), "localhost", "root", nullptr, nullptr, 0, nullptr, 0))
        throw SeedError(std::string("cannot connect to the private server: ") + mysql_error(m_handle.get()));
    // Set through the client call rather than in SQL, so that escape() works with the same
    // character set.
    if (mysql_set_character_set(m_handle.get(), "utf8mb4") != 0)
        throw SeedError(mysql_error(m_handle.get()));
}

void SeedConnection::execute(std::string_view statement) {
    if (mysql_real_query(m_handle.get(), statement.data(), statement.size()) != 0)
        throw SeedError(std::string(mysql_error(m_handle.get())) +
                        " in: " + std::string(statement.substr(0, 200)));
    // A result left unread would make the next command on the connection fail.
    if (MYSQL_RES* result = mysql_store_result(m_handle.get()))
        mysql_free_result(result);
}

std::string SeedConnection::escape(std::string_view text) {
    // Escaping can double every byte and adds a final zero; the resize then cuts the buffer to the
    // length written.
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(m_handle.get(), escaped.data(), text.data(), text.size()));
    return escaped;
}

std::string SeedConnection::scalar(std::string_view statement) {
    if (mysql_real_query(m_handle.get(), statement.data(), statement.size()) != 0)
        throw SeedError(mysql_error(m_handle.get()));
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(m_handle.get()),
                                                                    mysql_free_result);
    if (!result)
        return {};
    MYSQL_ROW row = mysql_fetch_row(result.get());
    if (!row || !row[0])
        return {};
    return std::string(row[0], mysql_fetch_lengths(result.get())[0]);
}

} // namespace quelmora::seed
