// The slow link carries the tool's connections as a slow network does: each round trip takes at least the
// link's latency, a large answer comes at the link's rate, and switched off the link lets no connect through
// until the connect's time-out, while switched on again it carries connections as before.
#include "SlowLink.h"

#include "catalog/Connection.h"
#include "catalog/DatabaseError.h"
#include "catalog/Result.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace quelmora;
using Clock = std::chrono::steady_clock;

namespace {

std::string sharedServerSocket() {
    return std::string(std::getenv("QUELMORA_TEST_DATABASE")) + "/mysqld.sock";
}

std::chrono::milliseconds timeOf(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The value of a statement that gives one.
std::string valueOf(catalog::Connection& connection, const std::string& statement) {
    const auto result = catalog::runStatement(connection, statement);
    return std::string(result->rows.cell(0, 0).value_or("NULL"));
}

class SlowLinkTest : public ::testing::Test {
protected:
    quelmora::testing::SlowLink link{sharedServerSocket()};
    catalog::Connection connection{link.reach({})};
};

TEST_F(SlowLinkTest, EachRoundTripTakesTheLinksLatency) {
    connection.connect();
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(valueOf(connection, "SELECT 1"), "1");
        EXPECT_GE(timeOf(start), std::chrono::milliseconds(39));
    }
}

TEST_F(SlowLinkTest, ALargeAnswerComesAtTheLinksRate) {
    connection.connect();
    constexpr int bytes = 2'000'000;
    const auto start = Clock::now();
    const std::string text = valueOf(connection, "SELECT REPEAT('x', " + std::to_string(bytes) + ")");
    // 2 MB at 20 Mbit/s take 0.8 s.
    EXPECT_GE(timeOf(start), std::chrono::milliseconds(780));
    EXPECT_EQ(text, std::string(bytes, 'x'));
}

TEST_F(SlowLinkTest, SwitchedOffAConnectWaitsForItsTimeOutAndSwitchedOnItConnects) {
    catalog::ConnectionSettings settings = link.reach({});
    settings.connectTimeout = std::chrono::seconds(2);
    catalog::Connection waiting(settings);
    link.switchOff();
    const auto start = Clock::now();
    EXPECT_THROW(waiting.connect(), catalog::DatabaseError);
    EXPECT_GE(timeOf(start), std::chrono::milliseconds(1900));
    EXPECT_FALSE(waiting.isConnected());

    link.switchOn();
    waiting.connect();
    EXPECT_EQ(valueOf(waiting, "SELECT 2"), "2");
}

} // namespace
