#include "catalog/ConnectionWorker.h"

#include "PausableRelay.h"
#include "PrivateServer.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"

#include <future>
#include <gtest/gtest.h>
#include <mysqld_error.h>
#include <optional>
#include <string>
#include <thread>

using namespace quelmora::catalog;

namespace {

// What a job's statement gave: its single value, or the server's error number.
struct Answer {
    std::string value;
    unsigned error = 0;
};

Answer answerOf(Connection& connection, const std::string& statement) {
    try {
        const auto result = runStatement(connection, statement);
        return {std::string(result->rows.cell(0, 0).value_or("NULL")), 0};
    } catch (const DatabaseError& error) {
        return {{}, error.code()};
    }
}

// A job that runs `statement` and hands its answer to the test.
ConnectionWorker::Job answering(const std::string& statement, std::promise<Answer>& answer) {
    return
        [statement, &answer](Connection& connection) { answer.set_value(answerOf(connection, statement)); };
}

// Waits until the server that `settings` reach is running `statement` (as the process list shows it), so
// that stopping it is stopping a statement under way.
void waitUntilRunning(const std::string& statement, const ConnectionSettings& settings = {}) {
    Connection admin(settings);
    while (
        answerOf(admin, "SELECT COUNT(*) FROM information_schema.processlist WHERE info='" + statement + "'")
            .value == "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A connection to the server `settings` reach whose server id is `id`: connections are made until one gets
// it. Ids count up from the server's start, so `id` must not have been given out yet.
void connectAs(Connection& connection, unsigned long id) {
    for (connection.connect(); connection.serverThreadId() < id; connection.connect())
        connection.disconnect();
    ASSERT_EQ(connection.serverThreadId(), id) << "the id was given out before";
}

const std::string longSleep = "SELECT SLEEP(20)";

} // namespace

TEST(ConnectionWorker, ANewerJobStopsTheStatementOfTheOneItOvertakes) {
    ConnectionWorker worker(ConnectionWorker::Overtaken::IsStopped);
    std::promise<Answer> overtaken;
    std::promise<Answer> newer;
    worker.ask({}, answering(longSleep, overtaken));
    waitUntilRunning(longSleep);
    worker.ask({}, answering("SELECT 'newer'", newer));
    EXPECT_EQ(overtaken.get_future().get().error, static_cast<unsigned>(ER_QUERY_INTERRUPTED));
    const Answer answer = newer.get_future().get();
    EXPECT_EQ(answer.error, 0u);
    EXPECT_EQ(answer.value, "newer");
}

TEST(ConnectionWorker, AJobWaitingForItsTurnGivesWayAndARunningOneRunsOnUnlessStopped) {
    ConnectionWorker worker(ConnectionWorker::Overtaken::RunsOn);
    const std::string shortSleep = "SELECT SLEEP(0.3)";
    std::promise<Answer> running;
    std::promise<Answer> newest;
    bool waitingRan = false;
    worker.ask({}, answering(shortSleep, running));
    waitUntilRunning(shortSleep);
    worker.ask({}, [&waitingRan](Connection&) { waitingRan = true; });
    worker.ask({}, answering("SELECT 'newest'", newest));
    EXPECT_EQ(running.get_future().get().value, "0") << "the sleep ran to its end";
    EXPECT_EQ(newest.get_future().get().value, "newest");
    EXPECT_FALSE(waitingRan);
}

TEST(ConnectionWorker, ItsEndStopsTheRunningStatement) {
    std::promise<Answer> running;
    {
        ConnectionWorker worker(ConnectionWorker::Overtaken::IsStopped);
        worker.ask({}, answering(longSleep, running));
        waitUntilRunning(longSleep);
    }
    EXPECT_EQ(running.get_future().get().error, static_cast<unsigned>(ER_QUERY_INTERRUPTED));
}

TEST(ConnectionWorker, KeepsItsConnectionUntilRenewedOrOtherSettingsAreAsked) {
    ConnectionWorker worker(ConnectionWorker::Overtaken::IsStopped);
    const auto connectionId = [&worker](const ConnectionSettings& settings) {
        std::promise<Answer> id;
        worker.ask(settings, answering("SELECT CONNECTION_ID()", id));
        return id.get_future().get().value;
    };
    const std::string first = connectionId({});
    EXPECT_EQ(connectionId({}), first);
    worker.renewConnection();
    const std::string renewed = connectionId({});
    EXPECT_NE(renewed, first);
    ConnectionSettings otherDatabase;
    otherDatabase.database = "mysql";
    EXPECT_NE(connectionId(otherDatabase), renewed);
}

// After the server restarted behind a link that stayed open and silent (its close was lost), the id the
// worker's connection had names another program's connection: the worker must not stop that program's
// statement when it overtakes its own job.
TEST(ConnectionWorker, AStopNeverReachesAnotherProgramAfterTheServerRestartedBehindASilentLink) {
    using namespace quelmora::catalog::testing;
    PrivateServer server;
    PausableRelay relay(server.socketPath());
    ConnectionSettings settings;
    settings.server = "127.0.0.1";
    settings.port = relay.port();
    settings.database = "mysql";
    // Ids given out before the worker's, so that another program gets the worker's id soon after the
    // restart.
    for (int i = 0; i < 20; ++i)
        Connection(settings).connect();

    ConnectionWorker worker(ConnectionWorker::Overtaken::IsStopped);
    std::promise<Answer> workerId;
    worker.ask(settings, answering("SELECT CONNECTION_ID()", workerId));
    const Answer first = workerId.get_future().get();
    ASSERT_EQ(first.error, 0u);
    const unsigned long staleId = std::stoul(first.value);
    relay.pauseConnections();
    server.restart();

    Connection otherProgram(settings);
    ASSERT_NO_FATAL_FAILURE(connectAs(otherProgram, staleId));
    const std::string othersSleep = "SELECT SLEEP(3)";
    auto othersAnswer = std::async(std::launch::async, [&] { return answerOf(otherProgram, othersSleep); });
    waitUntilRunning(othersSleep, settings);

    std::promise<Answer> overtaken;
    std::promise<Answer> newer;
    worker.ask(settings, answering(longSleep, overtaken));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker.ask(settings, answering("SELECT 'newer'", newer));
    const Answer others = othersAnswer.get();
    EXPECT_EQ(others.error, 0u) << "another program's statement was stopped";
    EXPECT_EQ(others.value, "0");

    // The silent link ends: the newest job meets the lost connection, as its user must learn, and the job
    // after it runs on a connection of its own.
    relay.endPausedConnections();
    EXPECT_NE(newer.get_future().get().error, 0u);
    std::promise<Answer> next;
    worker.ask(settings, answering("SELECT 'next'", next));
    const Answer answer = next.get_future().get();
    EXPECT_EQ(answer.error, 0u);
    EXPECT_EQ(answer.value, "next");
}
