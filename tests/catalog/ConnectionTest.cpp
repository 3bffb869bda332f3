/*
 * Exercises the life of a Connection against a running server: it opens on demand when a Query
 * opens, survives rejected statements, and closes on request, on a change of server or after a
 * lost link. A handler set with setBeforeDisconnect counts the closes and sometimes throws, which
 * shows when it runs and where its error goes. Failures are provoked with loopback ports, a killed
 * session, a refused login and a missing database. The error codes tell which failure occurred,
 * and isConnected tells what state it left behind.
 */
#include "catalog/Connection.h"

#include "ScopeGuard.h"
#include "catalog/DatabaseError.h"
#include "catalog/ProductList.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"

#include <arpa/inet.h>
#include <chrono>
#include <errmsg.h>
#include <gtest/gtest.h>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScopeGuard;
namespace fixture = quelmora::seed::fixture;

namespace {

// A loopback TCP port: listening (the kernel accepts connections, nobody ever answers them) or, once the
// listener is gone, refusing.
class LoopbackPort {
public:
    LoopbackPort() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The zeroed address asks for port 0, so the kernel picks a free one and getsockname
        // writes it back into address.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size))
            throw std::runtime_error("cannot listen on the loopback interface");
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPort() { stopListening(); }
    // Resetting the socket to -1 lets the destructor call this again without closing a descriptor
    // twice. The port number stays readable, so a test can still aim at the port that now refuses.
    void stopListening() {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    unsigned port() const { return m_port; }

private:
    int m_socket = -1;
    unsigned m_port = 0;
};

// An empty search text with no picture filter lists fixture::listedCount rows.
void openList(Query& list) {
    list.setStatement(productSearch("", PictureFilter::Any));
    list.open();
}

// Asks through a Query of its own on the same connection, so the id is that of the session the
// caller's other queries use.
std::string connectionId(Connection& connection) {
    Query query(connection, "qryId");
    query.appendLine("select connection_id() as id");
    query.open();
    return query.fieldByName("id").text();
}

// Returns the code of the DatabaseError that opening must raise, and checks that the query stays
// closed. If it opens after all, the test is marked failed and 0 is returned; exceptions of other
// types pass through.
unsigned openErrorCode(Query& query) {
    try {
        query.open();
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(query.isOpen());
        return e.code();
    }
    ADD_FAILURE() << "the opening succeeded";
    return 0;
}

} // namespace

TEST(Connection, ConnectsOnTheFirstOpeningAndReadsAccentedTextAsUtf8) {
    Connection connection;
    Query list(connection, "qryLista", productListFields());
    EXPECT_FALSE(connection.isConnected());
    openList(list);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(list.fieldByName("codprod").text(), std::to_string(fixture::micellarWater));
    EXPECT_EQ(list.fieldByName("descricao").text(), "ÁGUA MICELAR 100% PURA");
    list.close();
    EXPECT_TRUE(connection.isConnected()) << "closing a query keeps the connection";
}

TEST(Connection, RunsOneStatementPerCall) {
    Connection connection;
    Query query(connection, "qryTwo");
    query.appendLine("select 1;");
    query.appendLine("select 2");
    // The text after the first semicolon makes the server reject the whole, so neither select
    // runs.
    EXPECT_EQ(openErrorCode(query), unsigned(ER_PARSE_ERROR));
    EXPECT_TRUE(connection.isConnected()) << "a rejected statement keeps the connection";
}

TEST(Connection, EscapedTextStaysInsideItsLiteral) {
    Connection connection;
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch(connection.escape("D'ÁGUA"), PictureFilter::Any));
    list.open();
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.fieldByName("codprod").text(), std::to_string(fixture::mascaraNotAPicture));
    list.close();
    // If the quote ended the literal, the condition '1'='1' would let rows through; zero rows show
    // that the text was only searched for.
    list.setStatement(productSearch(connection.escape("x' OR '1'='1' OR 'a"), PictureFilter::Any));
    list.open();
    EXPECT_EQ(list.recordCount(), 0);
}

TEST(Connection, ServerAssignmentComparesExactlyAndClosesFirst) {
    Connection connection;
    int closes = 0;
    connection.setBeforeDisconnect([&] {
        ++closes;
        EXPECT_TRUE(connection.isConnected()) << "the event runs while the connection is still open";
    });
    connection.connect();
    // The name is the one already held, so nothing is closed.
    connection.setServer("localhost");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(connection.isConnected());

    // Differs only in case, yet counts as a new server: the names are compared as exact text, not
    // as hosts.
    connection.setServer("LOCALHOST");
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.server(), "LOCALHOST");

    // The connection is already closed, so this changes the name without firing the handler.
    connection.setServer("localhost");
    connection.disconnect();
    EXPECT_EQ(closes, 1) << "a closed connection fires nothing";
    connection.connect();
    connection.disconnect();
    EXPECT_EQ(closes, 2);
}

TEST(Connection, ANameAssignedWhileClosingIsUsedByTheNextConnect) {
    LoopbackPort refusing;
    refusing.stopListening();
    ConnectionSettings settings;
    // The client library reaches localhost through a Unix socket and ignores the port, so the
    // first connect succeeds; the port matters only once the server is 127.0.0.1.
    settings.port = refusing.port();
    Connection connection(settings);
    int closes = 0;
    // Changes the server and disconnects again from inside the close. Neither call may fire the
    // handler a second time, so closes ends at 1.
    connection.setBeforeDisconnect([&] {
        ++closes;
        connection.setServer("127.0.0.1");
        connection.disconnect();
    });
    connection.connect();
    connection.disconnect();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.server(), "127.0.0.1");
    try {
        // Still using the old name would succeed here through the socket; the refusal proves that
        // the name set by the handler was taken up.
        connection.connect();
        FAIL() << "connected to a refusing port";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), unsigned(CR_CONNECTION_ERROR)) << e.what();
    }
}

TEST(Connection, AnErrorOfTheHandlerReachesTheCallerAfterTheClose) {
    Connection connection;
    connection.setBeforeDisconnect([] { throw std::runtime_error("Arquivo ilegível"); });
    // Covers both ways to close. The server change switches between "" and "localhost", so the
    // assigned name is sure to differ from the current one.
    for (const bool byServerChange : {false, true}) {
        connection.connect();
        try {
            if (byServerChange)
                connection.setServer(connection.server() == "localhost" ? "" : "localhost");
            else
                connection.disconnect();
            FAIL() << "the handler's error was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Arquivo ilegível");
        }
        EXPECT_FALSE(connection.isConnected());
    }
}

TEST(Connection, DestroyingAnOpenConnectionRunsTheHandlerAndKeepsItsErrorInside) {
    int closes = 0;
    {
        Connection connection;
        // An exception that left the destructor would end the program, so reaching the check after
        // the block shows that it was caught inside.
        connection.setBeforeDisconnect([&] {
            ++closes;
            throw std::runtime_error("during destruction");
        });
        connection.connect();
    }
    EXPECT_EQ(closes, 1);
}

TEST(Connection, AKilledConnectionFailsOnceAndTheNextOpeningReconnects) {
    Connection connection;
    int closes = 0;
    // On a lost link the handler still runs, but its error must give way to the DatabaseError, the
    // only type openErrorCode catches.
    connection.setBeforeDisconnect([&] {
        ++closes;
        throw std::runtime_error("discarded after a lost connection");
    });
    Query list(connection, "qryLista", productListFields());
    openList(list);
    list.close();
    quelmora::seed::SeedConnection admin;
    // The kill comes from a separate session, and the id is read while the list is closed.
    admin.execute("KILL " + connectionId(connection));

    const unsigned code = openErrorCode(list);
    // Either code may come, depending on whether the loss shows while sending the statement or
    // while waiting for its reply.
    EXPECT_TRUE(code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) << code;
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(connection.isConnected());

    // The query keeps its statement, and opening it connects again without a call to connect.
    list.open();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(list.recordCount(), fixture::listedCount);
}

TEST(Connection, ARefusedLoginLeavesItClosed) {
    // The option file's password is root's, so the server refuses it for a user with another password.
    quelmora::seed::SeedConnection admin;
    // OR REPLACE copes with a user left behind by an interrupted run.
    admin.execute("CREATE OR REPLACE USER 'catalog_refused'@'localhost' IDENTIFIED BY 'another password'");
    // Declared after admin, so it is destroyed first and can still use that session.
    const ScopeGuard dropUser([&] { admin.execute("DROP USER IF EXISTS 'catalog_refused'@'localhost'"); });
    ConnectionSettings settings;
    settings.user = "catalog_refused";
    Connection connection(settings);
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    EXPECT_EQ(openErrorCode(list), unsigned(ER_ACCESS_DENIED_ERROR));
    EXPECT_FALSE(connection.isConnected());
}

TEST(Connection, AFailedConnectIsTriedAfreshByTheNextOpening) {
    quelmora::seed::SeedConnection admin;
    admin.execute("DROP DATABASE IF EXISTS catalog_late");
    ConnectionSettings settings;
    settings.database = "catalog_late";
    Connection connection(settings);
    Query query(connection, "qryLate");
    query.appendLine("select database() as db");
    EXPECT_EQ(openErrorCode(query), unsigned(ER_BAD_DB_ERROR));
    EXPECT_FALSE(connection.isConnected());

    admin.execute("CREATE DATABASE catalog_late");
    const ScopeGuard dropDatabase([&] { admin.execute("DROP DATABASE IF EXISTS catalog_late"); });
    // The same Connection and Query now succeed, so the failed attempt left nothing behind that
    // blocks a new one.
    query.open();
    EXPECT_EQ(query.fieldByName("db").text(), "catalog_late");
}

TEST(Connection, AServerThatNeverAnswersFailsAfterTheTimeOut) {
    LoopbackPort silent;
    ConnectionSettings settings;
    // The numeric address forces TCP; localhost would go through the Unix socket and miss the
    // silent port.
    settings.server = "127.0.0.1";
    settings.port = silent.port();
    settings.connectTimeout = std::chrono::seconds(1);
    Connection connection(settings);
    Query list(connection, "qryLista", productListFields());
    list.setStatement(productSearch("", PictureFilter::Any));
    const auto start = std::chrono::steady_clock::now();
    // The kernel completes the TCP connection, but the server's greeting never comes, so this
    // counts as a lost server and not as a refused connection.
    EXPECT_EQ(openErrorCode(list), unsigned(CR_SERVER_LOST));
    // Ten times the time-out of 1 s leaves room for a slow machine and still catches a wait that
    // ignores the setting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(connection.isConnected());
}
