#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct st_mysql;

namespace quelmora::catalog {

struct ConnectionSettings {
    // "localhost" reaches a local server through its socket; any other name through TCP on `port`.
    std::string server = "localhost";
    unsigned port = 3306;
    std::string database = "beleza";
    std::string user = "root";
    std::chrono::seconds connectTimeout{15};
    // The MySQL option file group that supplies the password (and, for a local server, the socket).
    std::string optionGroup = "quelmora";

    bool operator==(const ConnectionSettings&) const = default;
};

// The catalogue connection. It connects implicitly on the first opening of a query, stays open until it is
// closed on purpose or the server is lost, and runs the before-disconnect handler before every close of an
// open connection. Statements and values go to the server as UTF-8 (utf8mb4); results come back in each
// column's own character set and are read as UTF-8. One statement per call.
class Connection {
    struct Close {
        void operator()(st_mysql* db) const noexcept;
    };

public:
    // A client handle connected with a connection's settings and owned by no connection yet: it can be made
    // on any thread and then adopted by the connection on its own.
    using Opened = std::unique_ptr<st_mysql, Close>;

    explicit Connection(ConnectionSettings settings = {});
    // Closes an open connection; the before-disconnect handler runs and an error it raises is discarded.
    // An owner that wants to see that error calls disconnect() before destroying the connection.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& server() const noexcept { return m_settings.server; }
    // What the connection connects with, the current server name included: another connection made with them
    // reaches the same catalogue.
    const ConnectionSettings& settings() const noexcept { return m_settings; }
    // A name different from the current one (compared exactly, case included) first closes an open
    // connection as disconnect() does, then becomes the server of the next connect. Assigned from inside the
    // before-disconnect handler, the name is only stored: the close under way goes on.
    void setServer(const std::string& name);
    void setBeforeDisconnect(std::function<void()> handler);

    bool isConnected() const noexcept { return m_handle != nullptr; }
    // Connects when closed; a failure leaves the connection closed, and the next call tries afresh. A server
    // name that the client would take for something else (see config::serverNameFault) fails at once.
    void connect();
    // Connects with `settings` as connect() does, and fails as it does.
    static Opened open(const ConnectionSettings& settings);
    // Makes `opened` this connection's handle when it is closed; otherwise `opened` is closed.
    void adopt(Opened opened);
    // Closes an open connection, running the before-disconnect handler first. If the handler raises, the
    // connection is closed all the same and the error goes on to the caller. Does nothing when closed.
    void disconnect();

    // `text` escaped for a quoted string literal of this connection's statements (connects when needed).
    std::string escape(std::string_view text);

    // The server's id for this connection (what KILL names), 0 when closed. Only as current as the last
    // round trip: after the server restarted behind a silent link, the id may be another client's.
    unsigned long serverThreadId() const noexcept;
    // The server's id for this connection, confirmed by a round trip on it: a closed connection connects, an
    // open one is pinged. 0 when the ping fails (the connection is lost, and its next statement says so).
    // Throws DatabaseError when the server cannot be reached.
    unsigned long liveServerThreadId();

    // The largest packet the server takes on this connection (its max_allowed_packet, which a session
    // cannot change), asked of the server once per connection.
    std::uint64_t packetLimit();

    // Held by a thread that uses the connection on another's behalf (a read away from the window's thread)
    // for the whole of its use: a close that the other thread asks for meanwhile, for a server found lost by
    // work of its own, waits until it is let go rather than free the handle under the read.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> holdForUse();

    // For the catalogue's own classes: the open client handle, connecting first when needed.
    st_mysql* handle();
    // For the catalogue's own classes: throws the client's error `code` with `message`. An error that means
    // the server is gone or lost closes the connection first, running the before-disconnect handler and
    // discarding an error it raises; the next use connects afresh.
    [[noreturn]] void raiseError(unsigned code, const std::string& message);
    // The same for the handle's last error.
    [[noreturn]] void raiseLastError();

private:
    void closeHandle(bool keepHandlerError);

    ConnectionSettings m_settings;
    std::function<void()> m_beforeDisconnect;
    Opened m_handle;
    std::optional<std::uint64_t> m_packetLimit;
    bool m_closing = false;
    std::recursive_mutex m_use;
};

} // namespace quelmora::catalog
