/*
 * Checks the simulated serial port against a virtual clock, so that a reply's arrival can be
 * pinned to the microsecond. A test writes request bytes, advances the clock, and then looks at
 * what is waiting to be read and at the recorded traffic. Time stands still unless a test moves
 * it, so each advance decides how many bytes have crossed the line. The fixture opens the port at
 * 38400 baud; the tests of opening and of another rate build their own port. Faults are set before
 * the request whose reply they are to spoil.
 */
#include <gtest/gtest.h>

#include "link/bytes.h"
#include "link/virtual_clock.h"
#include "sim/line_timing.h"
#include "sim/sim_port.h"

namespace veltrane::sim {
namespace {

using link::Bytes;
using link::fromHex;
using link::toHex;

// Function 3, register 0, count 1, then two CRC bytes. The reply below carries the value in its
// fifth and sixth bytes: 03 E8 is 1000.
const Bytes kReadGainRequest = fromHex("01 03 00 00 00 01 84 0A");
constexpr const char* kGainReplyHex = "01 03 00 02 03 E8 E4 B4";

// 38400 baud, 11 bits a byte.
constexpr std::uint64_t kByteUs = 286;

class SimPortTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    SimPortTest() { EXPECT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok); }

    // The tool's way: one byte, then a little more than a millisecond.
    void sendByteByByte(const Bytes& frame) {
        // A byte takes about 286 us, so each one is over well before the next is written. When
        // this returns, the clock stands 2000 us after the last write.
        for (std::uint8_t byte : frame) {
            port.write(Bytes{byte});
            clock.advanceUs(2000);
        }
    }

    // Declared before the port, since members are built in this order and the port is constructed
    // from the clock.
    link::VirtualClock clock{1000};
    SimPort port{clock};
};

TEST_F(SimPortTest, ReplyBytesArriveAtLinePace) {
    port.write(kReadGainRequest);  // eight bytes back to back: on the line for 8 x 286.46 us
    // 8 x 286.46 is 2291.67, cut down to 2291. Eight times the rounded 286 would give only 2288,
    // so the expected times are taken from lineTimeUs of the whole count.
    const std::uint64_t requestEnd = lineTimeUs(8);
    ASSERT_EQ(requestEnd, 2291U);
    const std::uint64_t replyStart = requestEnd + DriveModel::kReactionUs;

    // One microsecond before the first reply byte is complete: a byte counts as waiting only when
    // its end has been reached.
    clock.advanceUs(replyStart + lineTimeUs(1) - 1);
    EXPECT_EQ(port.bytesWaiting(), 0);
    clock.advanceUs(1);
    EXPECT_EQ(port.bytesWaiting(), 1);
    // The steps are differences of totals, 859 - 286 = 573 us here, so rounding does not add up
    // from byte to byte.
    clock.advanceUs(lineTimeUs(3) - lineTimeUs(1));
    EXPECT_EQ(port.bytesWaiting(), 3);
    clock.advanceUs(lineTimeUs(8) - lineTimeUs(3) - 1);
    EXPECT_EQ(port.bytesWaiting(), 7);
    clock.advanceUs(1);
    EXPECT_EQ(port.bytesWaiting(), 8);
    EXPECT_EQ(toHex(port.readAll()), kGainReplyHex);
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_F(SimPortTest, TrafficRecordsRequestAndReplyWithTheirTimes) {
    sendByteByByte(kReadGainRequest);  // bytes written at 0, 2, ..., 14 ms
    clock.advanceMs(50);
    const auto& traffic = port.traffic();
    ASSERT_EQ(traffic.size(), 2U);

    EXPECT_TRUE(traffic[0].fromTool);
    EXPECT_EQ(traffic[0].bytes, kReadGainRequest);
    ASSERT_EQ(traffic[0].byteTimesUs.size(), 8U);
    // A byte's time is the moment it ends: the first at 286, the last at 14 286 us.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(traffic[0].byteTimesUs[i], 2000 * i + kByteUs);
    // The start of a record is the end of its first byte, not the moment of the write; its time is
    // the end of its last byte.
    EXPECT_EQ(traffic[0].startUs, kByteUs);
    EXPECT_EQ(traffic[0].timeUs, 14'000 + kByteUs);

    EXPECT_FALSE(traffic[1].fromTool);
    EXPECT_EQ(toHex(traffic[1].bytes), kGainReplyHex);
    const std::uint64_t replyStart = traffic[0].timeUs + DriveModel::kReactionUs;
    EXPECT_EQ(traffic[1].startUs, replyStart + lineTimeUs(1));
    EXPECT_EQ(traffic[1].timeUs, replyStart + lineTimeUs(8));
    EXPECT_EQ(port.requests(), std::vector<Bytes>{kReadGainRequest});
}

TEST_F(SimPortTest, AReplyJoinsTheTrafficOnlyOnceItsLastByteIsOnTheLine) {
    port.write(kReadGainRequest);
    // Seven bytes end 2005 us into the reply, and the next 286 us lead exactly to 2291, the end of
    // the eighth.
    clock.advanceUs(lineTimeUs(8) + DriveModel::kReactionUs + lineTimeUs(7));
    EXPECT_EQ(port.traffic().size(), 1U);
    clock.advanceUs(lineTimeUs(1));
    EXPECT_EQ(port.traffic().size(), 2U);
}

TEST_F(SimPortTest, DiscardInputDropsWhatArrivedAndNotWhatIsOnItsWay) {
    port.write(kReadGainRequest);
    clock.advanceUs(lineTimeUs(8) + DriveModel::kReactionUs + lineTimeUs(3));
    ASSERT_EQ(port.bytesWaiting(), 3);
    port.discardInput();
    EXPECT_EQ(port.bytesWaiting(), 0);
    clock.advanceMs(5);
    // The first three of the eight bytes were discarded; the other five still arrive, at 5 ms with
    // time to spare.
    EXPECT_EQ(toHex(port.readAll()), "02 03 E8 E4 B4");
}

TEST_F(SimPortTest, ClosedPortWritesNothingAndHearsNothing) {
    port.close();
    EXPECT_FALSE(port.isOpen());
    port.write(kReadGainRequest);
    clock.advanceMs(50);
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_TRUE(port.traffic().empty());
    // The bytes stop at the port, so the drive model does not count a request either.
    EXPECT_EQ(port.model().requestsReceived(), 0);
}

TEST_F(SimPortTest, ClosingDropsAReplyOnItsWay) {
    port.write(kReadGainRequest);
    clock.advanceUs(lineTimeUs(8) + DriveModel::kReactionUs + lineTimeUs(2));
    port.close();
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    clock.advanceMs(10);
    // Two bytes had arrived unread before the close. They are gone after reopening, as are the six
    // that were still to come.
    EXPECT_EQ(port.bytesWaiting(), 0);
    ASSERT_EQ(port.traffic().size(), 2U);
    EXPECT_EQ(toHex(port.traffic()[1].bytes), "01 03") << "what crossed before the close";
}

TEST(SimPort, OpenFailsAsAMissingPortDoes) {
    link::VirtualClock clock;
    SimPort port(clock);
    // A plain TEST with its own port, because the fixture would already have opened it.
    port.setOpenFailure(QStringLiteral("/dev/ttyUSB0: No such file or directory"));
    const auto result = port.open(3, QStringLiteral("38400,n,8,2"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, QStringLiteral("/dev/ttyUSB0: No such file or directory"));
    EXPECT_FALSE(port.isOpen());
    // The port number and settings are remembered for a failed attempt too.
    EXPECT_EQ(port.lastOpenedPort(), 3);
    EXPECT_EQ(port.lastSettings(), QStringLiteral("38400,n,8,2"));

    // An empty text takes the failure away again.
    port.setOpenFailure({});
    EXPECT_TRUE(port.open(5, QStringLiteral("38400,n,8,2")).ok);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.lastOpenedPort(), 5);
}

TEST(SimPort, TheLineRunsAtTheRateItWasOpenedWith) {
    link::VirtualClock clock;
    SimPort port(clock);
    ASSERT_TRUE(port.open(1, QStringLiteral("9600,n,8,2")).ok);
    port.write(kReadGainRequest);
    // 11 / 9600 s = 1145.8 us a byte.
    const std::uint64_t replyEnd =
        lineTimeUs(8, 9600) + DriveModel::kReactionUs + lineTimeUs(8, 9600);
    // Request and reply take 9166 us each at this rate. At 38400 baud the whole reply would have
    // come long before this point.
    clock.advanceUs(replyEnd - 1);
    EXPECT_EQ(port.bytesWaiting(), 7);
    clock.advanceUs(1);
    EXPECT_EQ(port.bytesWaiting(), 8);
}

TEST_F(SimPortTest, ARequestNeedsItsValidFrameAndNotJustEightBytes) {
    // Two stray bytes, then a request: the drive finds the request in what it received.
    port.write(fromHex("55 AA"));
    sendByteByByte(kReadGainRequest);
    clock.advanceMs(20);
    // The two stray bytes are not part of the recorded request.
    EXPECT_EQ(port.requests(), std::vector<Bytes>{kReadGainRequest});
    EXPECT_EQ(toHex(port.readAll()), kGainReplyHex);
}

TEST_F(SimPortTest, VanishingLineClosesThePortInTheMiddleOfTheReply) {
    port.setFault({Fault::Vanish});
    port.write(kReadGainRequest);
    const std::uint64_t replyStart = lineTimeUs(8) + DriveModel::kReactionUs;
    clock.advanceUs(replyStart + lineTimeUs(4));
    // Four of the eight reply bytes are through and can still be read; the line goes before the
    // fifth has arrived.
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.bytesWaiting(), 4);
    clock.advanceUs(lineTimeUs(1));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.vanished());
    // Bytes that had arrived but were not read are lost with the line, while the traffic record
    // below keeps them.
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_TRUE(port.readAll().empty());
    port.write(kReadGainRequest);
    clock.advanceMs(20);
    EXPECT_EQ(port.requests().size(), 1U) << "nothing reaches a vanished line";
    ASSERT_EQ(port.traffic().size(), 2U);
    EXPECT_EQ(toHex(port.traffic()[1].bytes), "01 03 00 02");

    // Plugged in again, the adapter opens and the drive answers.
    port.setFault({});
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    EXPECT_FALSE(port.vanished());
    port.write(kReadGainRequest);
    clock.advanceMs(20);
    EXPECT_EQ(toHex(port.readAll()), kGainReplyHex);
}

TEST_F(SimPortTest, ALateReplyAndTheNextOneDoNotMixTheirBytes) {
    // The last number limits the fault to one reply, so the second request is answered normally.
    port.setFault({Fault::LateReply, 0, 3, 0, 1});  // the first reply 3 ms late
    port.write(kReadGainRequest);
    clock.advanceMs(3);
    // Written at 3000 us, this request ends at 5291 us, before the delayed reply is through.
    port.write(fromHex("01 03 00 1F 00 01 B5 CC"));  // its reply would start inside the first
    clock.advanceMs(50);
    EXPECT_EQ(toHex(port.readAll()), std::string(kGainReplyHex) + " 01 03 00 02 04 00 E6 CA");
    const auto& traffic = port.traffic();
    ASSERT_EQ(traffic.size(), 4U);
    EXPECT_TRUE(traffic[0].fromTool);
    EXPECT_TRUE(traffic[1].fromTool);
    // A start is the end of a first byte, so one byte time after the previous record's end is the
    // earliest that does not overlap it.
    EXPECT_GE(traffic[3].startUs, traffic[2].timeUs + lineTimeUs(1));
}

TEST_F(SimPortTest, ClearTrafficStartsTheRecordAfresh) {
    sendByteByByte(kReadGainRequest);
    clock.advanceMs(10);
    ASSERT_EQ(port.traffic().size(), 2U);
    port.clearTraffic();
    EXPECT_TRUE(port.traffic().empty());
    // The list of requests is emptied together with the traffic.
    EXPECT_TRUE(port.requests().empty());
}

}  // namespace
}  // namespace veltrane::sim
