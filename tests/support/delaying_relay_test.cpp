// The delaying relay of the network tests: its schedule as values, then the relay on loopback
// in real time, in front of a server the test runs in its own thread. Every wait is bounded;
// the only timing checked is a lower bound, the delay a chunk cannot beat.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "support/delaying_relay.h"
#include "support/loopback_server.h"

namespace veltrane::testing {
namespace {

// --- The schedule --------------------------------------------------------------------------

struct ScheduleRow {
    const char* name;
    RelayDelays delays;
    std::int64_t spacingUs;  // between the chunks' arrivals
};

void PrintTo(const ScheduleRow& row, std::ostream* os) {
    *os << row.name;
}

class Schedules : public ::testing::TestWithParam<ScheduleRow> {};

// Each chunk leaves its own delay after it came, within the jitter, unless the chunk before
// it leaves later: then right behind that one. Chunks never overtake one another.
TEST_P(Schedules, EachChunkLeavesWithinItsJitterAndNeverBeforeTheOneBefore) {
    const ScheduleRow& row = GetParam();
    DelaySchedule schedule(row.delays, 0);
    const std::int64_t leastUs = std::max(0, row.delays.oneWayMs - row.delays.jitterMs) * 1000LL;
    const std::int64_t mostUs = (row.delays.oneWayMs + row.delays.jitterMs) * 1000LL;
    std::int64_t previousUs = 0;
    int held = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t arrivedUs = 1'000'000 + i * row.spacingUs;
        const std::int64_t leavesUs = schedule.leaveAtUs(arrivedUs);
        ASSERT_GE(leavesUs, arrivedUs + leastUs) << "chunk " << i;
        ASSERT_GE(leavesUs, previousUs) << "chunk " << i << " overtook the one before";
        if (leavesUs > arrivedUs + mostUs) {
            ASSERT_EQ(leavesUs, previousUs) << "chunk " << i << " held by nothing";
        }
        if (leavesUs == previousUs && leavesUs > arrivedUs + leastUs) ++held;
        previousUs = leavesUs;
    }
    if (row.delays.jitterMs * 1000LL > row.spacingUs) {
        EXPECT_GT(held, 0) << "a jitter wider than the spacing would reorder without the rule";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, Schedules,
    ::testing::Values(ScheduleRow{"Fixed", {.oneWayMs = 700}, 1000},
                      ScheduleRow{"VpnWithJitter", {.oneWayMs = 700, .jitterMs = 100}, 1000},
                      ScheduleRow{"Burst", {.oneWayMs = 200, .jitterMs = 100, .seed = 3}, 0},
                      ScheduleRow{"SpacedWiderThanTheJitter",
                                  {.oneWayMs = 1000, .jitterMs = 100, .seed = 4},
                                  250'000},
                      ScheduleRow{"JitterBeyondTheDelay", {.oneWayMs = 50, .jitterMs = 100}, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Schedules, TheSameSeedAndStreamGiveTheSameDelays) {
    const RelayDelays delays{.oneWayMs = 400, .jitterMs = 100, .seed = 9};
    DelaySchedule a(delays, 1);
    DelaySchedule b(delays, 1);
    DelaySchedule otherStream(delays, 2);
    DelaySchedule otherSeed({.oneWayMs = 400, .jitterMs = 100, .seed = 10}, 1);
    std::vector<std::int64_t> first, second, third, fourth;
    for (int i = 0; i < 50; ++i) {
        const std::int64_t at = i * 500'000LL;  // wider than the jitter: each its own delay
        first.push_back(a.leaveAtUs(at));
        second.push_back(b.leaveAtUs(at));
        third.push_back(otherStream.leaveAtUs(at));
        fourth.push_back(otherSeed.leaveAtUs(at));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    EXPECT_NE(first, fourth);
}

// --- The relay on loopback -----------------------------------------------------------------

constexpr int kWaitMs = 10'000;
using Clock = std::chrono::steady_clock;

std::int64_t msSince(Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// Reads until want bytes have come, the peer has closed or kWaitMs has passed; firstAt gets
// the moment the first byte came.
QByteArray readAtLeast(QTcpSocket& socket, qsizetype want, Clock::time_point* firstAt = nullptr) {
    QByteArray got;
    const auto start = Clock::now();
    while (got.size() < want && msSince(start) < kWaitMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kWaitMs)) break;
        if (got.isEmpty() && firstAt) *firstAt = Clock::now();
        got += socket.readAll();
    }
    return got;
}

// Chunks of different bytes, written one by one.
QByteArray writeChunks(QTcpSocket& socket, int chunks, char base) {
    QByteArray all;
    for (int i = 0; i < chunks; ++i) {
        const QByteArray chunk(37, static_cast<char>(base + i));
        socket.write(chunk);
        socket.flush();
        socket.waitForBytesWritten(kWaitMs);
        all += chunk;
    }
    return all;
}

// The relay forwards while the test blocks in its own waits, as a real program in front of
// it would: everything below runs on the test's thread with blocking sockets.
TEST(DelayingRelay, CarriesBytesInOrderBothWaysEachAtLeastItsDelayLate) {
    QTcpServer target;
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost, 0));
    const RelayDelays delays{.oneWayMs = 150, .jitterMs = 50, .seed = 1};
    const int leastMs = delays.oneWayMs - delays.jitterMs;
    DelayingRelay relay(target.serverPort(), delays);
    ASSERT_NE(relay.port(), 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, relay.port());
    ASSERT_TRUE(client.waitForConnected(kWaitMs));
    ASSERT_TRUE(target.waitForNewConnection(kWaitMs)) << "the relay connects on to the target";
    QTcpSocket* server = target.nextPendingConnection();
    ASSERT_NE(server, nullptr);

    // Up: the client's chunks reach the target whole and in order.
    const auto upSent = Clock::now();
    const QByteArray up = writeChunks(client, 20, 'A');
    Clock::time_point upFirst;
    EXPECT_EQ(readAtLeast(*server, up.size(), &upFirst), up);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(upFirst - upSent).count(),
              leastMs);

    // Down: the same the other way.
    const auto downSent = Clock::now();
    const QByteArray down = writeChunks(*server, 20, 'a');
    Clock::time_point downFirst;
    EXPECT_EQ(readAtLeast(client, down.size(), &downFirst), down);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(downFirst - downSent).count(),
              leastMs);

    // A request answered at once comes back a round trip later.
    const auto asked = Clock::now();
    client.write("01 03");
    client.flush();
    EXPECT_EQ(readAtLeast(*server, 5), QByteArray("01 03"));
    server->write("reply");
    server->flush();
    EXPECT_EQ(readAtLeast(client, 5), QByteArray("reply"));
    EXPECT_GE(msSince(asked), 2 * leastMs);

    // A close follows the bytes before it, as late.
    const auto closed = Clock::now();
    client.write("last");
    client.flush();
    client.disconnectFromHost();
    EXPECT_EQ(readAtLeast(*server, 4), QByteArray("last"));
    if (server->state() == QAbstractSocket::ConnectedState) {
        EXPECT_TRUE(server->waitForDisconnected(kWaitMs));
    }
    EXPECT_GE(msSince(closed), leastMs);
}

// Each client has its own connection to the target.
TEST(DelayingRelay, GivesEachClientItsOwnConnection) {
    QTcpServer target;
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost, 0));
    DelayingRelay relay(target.serverPort(), {.oneWayMs = 20, .jitterMs = 10, .seed = 2});
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, relay.port());
    ASSERT_TRUE(first.waitForConnected(kWaitMs));
    ASSERT_TRUE(target.waitForNewConnection(kWaitMs));
    QTcpSocket* firstServer = target.nextPendingConnection();
    second.connectToHost(QHostAddress::LocalHost, relay.port());
    ASSERT_TRUE(second.waitForConnected(kWaitMs));
    ASSERT_TRUE(target.waitForNewConnection(kWaitMs));
    QTcpSocket* secondServer = target.nextPendingConnection();
    ASSERT_NE(firstServer, nullptr);
    ASSERT_NE(secondServer, nullptr);

    second.write("two");
    second.flush();
    first.write("one");
    first.flush();
    EXPECT_EQ(readAtLeast(*firstServer, 3), QByteArray("one"));
    EXPECT_EQ(readAtLeast(*secondServer, 3), QByteArray("two"));
}

// A target that refuses: the client is closed, a delay later.
TEST(DelayingRelay, ClosesTheClientWhenTheTargetRefuses) {
    const quint16 nobody = freeLoopbackPort();
    ASSERT_NE(nobody, 0);
    DelayingRelay relay(nobody, {.oneWayMs = 30, .jitterMs = 0, .seed = 1});
    QTcpSocket client;
    const auto start = Clock::now();
    client.connectToHost(QHostAddress::LocalHost, relay.port());
    ASSERT_TRUE(client.waitForConnected(kWaitMs));
    EXPECT_TRUE(client.waitForDisconnected(kWaitMs));
    EXPECT_GE(msSince(start), 30);
}

}  // namespace
}  // namespace veltrane::testing
