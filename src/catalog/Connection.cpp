#include "catalog/Connection.h"

#include "catalog/DatabaseError.h"
#include "catalog/Result.h"
#include "catalog/TimedConnect.h"
#include "config/ServerName.h"

#include <errmsg.h>
#include <mysql.h>
#include <string_view>

namespace quelmora::catalog {
namespace {

bool meansServerGone(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED;
}

} // namespace

void Connection::Close::operator()(st_mysql* db) const noexcept {
    mysql_close(db);
}

Connection::Connection(ConnectionSettings settings)
    : m_settings(std::move(settings)) {}

Connection::~Connection() {
    closeHandle(false);
}

void Connection::setServer(const std::string& name) {
    if (name == m_settings.server)
        return;
    if (!m_closing)
        disconnect();
    m_settings.server = name;
}

void Connection::setBeforeDisconnect(std::function<void()> handler) {
    m_beforeDisconnect = std::move(handler);
}

void Connection::connect() {
    if (!m_handle)
        m_handle = open(m_settings);
}

void Connection::adopt(Opened opened) {
    if (!m_handle)
        m_handle = std::move(opened);
}

Connection::Opened Connection::open(const ConnectionSettings& settings) {
    if (const auto fault = config::serverNameFault(settings.server))
        throw DatabaseError(config::invalidServerNameText(*fault), CR_UNKNOWN_HOST);
    Opened db(mysql_init(nullptr));
    if (!db)
        throw DatabaseError("Out of memory", CR_OUT_OF_MEMORY);
    const unsigned timeout = static_cast<unsigned>(settings.connectTimeout.count());
    mysql_optionsv(db.get(), MYSQL_READ_DEFAULT_GROUP, settings.optionGroup.c_str());
    mysql_optionsv(db.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // CLIENT_FOUND_ROWS makes an update count the rows it matched, so that storing unchanged values is not
    // taken for a lost row. The time-out bounds the whole attempt, finding the server's address included
    // (with a second's grace for the client's own time-out).
    const ConnectTarget target{settings.server, settings.user, settings.database, settings.port,
                               CLIENT_FOUND_ROWS};
    switch (connectWithin(db.get(), target, settings.connectTimeout)) {
    case ConnectOutcome::Connected:
        break;
    case ConnectOutcome::Failed:
        throw DatabaseError(mysql_error(db.get()), mysql_errno(db.get()));
    case ConnectOutcome::TimedOut:
        // The attempt goes on alone, and closes the handle when the client returns.
        static_cast<void>(db.release());
        throw DatabaseError("Can't connect to server on '" + settings.server + "' (no answer in " +
                                std::to_string(settings.connectTimeout.count()) + " s)",
                            CR_CONN_HOST_ERROR);
    }
    // Set after connecting, since an option file may name another character set. Results come in each
    // column's own character set and are converted as they are read (ColumnText): the server need not
    // convert a picture's megabytes of ASCII text on every read.
    constexpr std::string_view resultsUnconverted = "SET character_set_results = NULL";
    if (mysql_set_character_set(db.get(), "utf8mb4") != 0 ||
        mysql_real_query(db.get(), resultsUnconverted.data(), resultsUnconverted.size()) != 0)
        throw DatabaseError(mysql_error(db.get()), mysql_errno(db.get()));
    // A connection lost is found lost, never made again behind its user's back (an option file may ask for
    // that): a new connection has a new id, and the statements of the old one's session are gone.
    const my_bool reconnects = 0;
    mysql_optionsv(db.get(), MYSQL_OPT_RECONNECT, &reconnects);
    return db;
}

void Connection::disconnect() {
    if (!m_handle || m_closing)
        return;
    closeHandle(true);
}

void Connection::closeHandle(bool keepHandlerError) {
    const std::lock_guard use(m_use);
    if (!m_handle || m_closing)
        return;
    m_closing = true;
    struct CloseAfterHandler {
        Connection& connection;
        ~CloseAfterHandler() {
            connection.m_handle.reset();
            connection.m_packetLimit.reset();
            connection.m_closing = false;
        }
    } closeAfterHandler{*this};
    if (!m_beforeDisconnect)
        return;
    try {
        m_beforeDisconnect();
    } catch (...) {
        if (keepHandlerError)
            throw;
    }
}

std::string Connection::escape(std::string_view text) {
    st_mysql* db = handle();
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(db, escaped.data(), text.data(), text.size()));
    return escaped;
}

unsigned long Connection::serverThreadId() const noexcept {
    return m_handle ? mysql_thread_id(m_handle.get()) : 0;
}

unsigned long Connection::liveServerThreadId() {
    if (!m_handle) {
        connect();
        return mysql_thread_id(m_handle.get());
    }
    // A connection that fails its ping is left as it is: the next statement on it meets the failure, as it
    // would have without the ping, and what that failure means stays its user's to decide.
    return mysql_ping(m_handle.get()) == 0 ? mysql_thread_id(m_handle.get()) : 0;
}

std::uint64_t Connection::packetLimit() {
    if (!m_packetLimit) {
        const auto result = runStatement(*this, "SELECT @@max_allowed_packet");
        const auto text = result ? result->rows.cell(0, 0) : std::nullopt;
        m_packetLimit = text ? std::stoull(std::string(*text)) : 0;
    }
    return *m_packetLimit;
}

std::unique_lock<std::recursive_mutex> Connection::holdForUse() {
    return std::unique_lock(m_use);
}

st_mysql* Connection::handle() {
    connect();
    return m_handle.get();
}

void Connection::raiseError(unsigned code, const std::string& message) {
    if (meansServerGone(code))
        closeHandle(false);
    throw DatabaseError(message, code);
}

void Connection::raiseLastError() {
    raiseError(mysql_errno(m_handle.get()), mysql_error(m_handle.get()));
}

} // namespace quelmora::catalog
