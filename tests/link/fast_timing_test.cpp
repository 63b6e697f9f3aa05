#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "link/drive_link.h"
#include "link/write_listener.h"
#include "support/scripted_link.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::link {
namespace {


// A good reply to a read of one register: byte count 00 02, value 03 E8, which is 1000, and the
// CRC.
const char* const kReply1000 = "01 03 00 02 03 E8 E4 B4";

class FastTimingTest : public ::testing::Test, protected testing::ScriptedLink {
protected:
    FastTimingTest() { link.setFastTiming(true); }
};

TEST_F(FastTimingTest, ARequestIsOneWriteAndTheReplyIsTakenTheMomentItIsComplete) {
    port.script.push_back({fromHex(kReply1000), 3000});
    const auto start = clock.nowUs();
    const TxReply reply = link.read(0);
    ASSERT_EQ(reply, TxResult::Done);
    EXPECT_EQ(port.writeCalls, 1);
    ASSERT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(toHex(port.requests[0].bytes), "01 03 00 00 00 01 84 0A");
    EXPECT_EQ(port.requests[0].timeUs, start);
    // No pre-, poll- or post-wait: done when the reply is in.
    EXPECT_EQ(clock.nowUs() - start, 3000U);
    EXPECT_EQ(state.LinkFaultCount, 0);
    EXPECT_EQ(reply.word(), 1000);

    // The checked write keeps its lamp and loses its waits as well.
    port.script.push_back({fromHex("01 06 00 02 00 00 28 0A"), 2500});
    const auto writeStart = clock.nowUs();
    EXPECT_EQ(link.WriteRegisterChecked(1, 2, 0), TxResult::Done);
    EXPECT_EQ(clock.nowUs() - writeStart, link.lineGapUs() + 2500U);
    EXPECT_EQ(lamp.current(), ui::kLampIdle);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FastTimingTest, TheNextRequestWaitsTheLinesGapAfterTheReply) {
    port.script.push_back({fromHex(kReply1000), 3000});
    port.script.push_back({fromHex(kReply1000), 3000});
    ASSERT_EQ(link.read(0), TxResult::Done);
    const auto replyTakenUs = clock.nowUs();
    ASSERT_EQ(link.read(1), TxResult::Done);
    ASSERT_EQ(port.requests.size(), 2U);
    EXPECT_EQ(port.requests[1].timeUs - replyTakenUs, 1014U);  // 3.5 x 11 bits at 38 kbaud

    // Time the caller spends after the reply counts towards the gap.
    port.script.push_back({fromHex(kReply1000), 3000});
    // 2 ms is longer than the gap of 1014 us, so nothing is left to wait and the third request
    // starts at once.
    link.WaitMs(2);
    const auto waitedUs = clock.nowUs();
    ASSERT_EQ(link.read(2), TxResult::Done);
    EXPECT_EQ(port.requests[2].timeUs, waitedUs);
}

TEST_F(FastTimingTest, TheGapAndTheReplyDeadlineFollowTheLine) {
    struct Case {
        std::int16_t baudKilo;
        float count;
        std::uint64_t gapUs;
        std::int32_t timeoutMs;
    };
    // timeout: the pre-wait and 11 poll waits, as long as the drive's timing keeps looking.
    for (const Case c : {Case{38, 1, 1014, 52 + 11 * 50},     // 38500 / 38 = 1013.2
                         Case{38, 200, 1014, 156 + 11 * 60},  // a 406-byte reply
                         Case{19, 1, 2027, 54 + 11 * 50},     // 38500 / 19 = 2026.3
                         Case{9, 1, 4278, 58 + 11 * 50}}) {   // 38500 / 9 = 4277.8
        state.BaudKilo = c.baudKilo;
        // Sent after the speed is set, because the register count fixes the reply length that the
        // deadline is computed from: 200 registers give 156 + 660 = 816 ms. The gap is rounded up
        // so that it does not fall short of 3.5 characters, as 2026.3 becomes 2027.
        link.SendRequest(1, 3, 0, c.count);
        EXPECT_EQ(link.lineGapUs(), c.gapUs) << c.baudKilo;
        EXPECT_EQ(link.fastReplyTimeoutMs(), c.timeoutMs) << c.baudKilo << " kbaud, " << c.count;
    }
}

TEST_F(FastTimingTest, ADriveThatAnswersLateStillSucceedsWithinItsAttempts) {
    // Late but inside the deadline: taken at once, no repeat.
    port.script.push_back({fromHex(kReply1000), 200000});
    auto start = clock.nowUs();
    ASSERT_EQ(link.read(0), TxResult::Done);
    EXPECT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(clock.nowUs() - start, 200000U);

    // Later than the deadline once: a time-out after 602 ms, then the repeat succeeds, before
    // the late reply's bytes arrive.
    port.requests.clear();
    port.script.push_back({fromHex(kReply1000), 700000});
    port.script.push_back({fromHex("01 03 00 02 00 07 A5 C8"), 3000});
    const TxReply repeated = link.read(0);
    ASSERT_EQ(repeated, TxResult::Done);
    ASSERT_EQ(port.requests.size(), 2U);
    EXPECT_EQ(port.requests[1].timeUs - port.requests[0].timeUs, 602000U + 1014U);
    EXPECT_EQ(state.LinkFaultCount, 0);
    EXPECT_EQ(repeated.word(), 7);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FastTimingTest, TheHeadOfALongerAnswerCutAtThisOnesLengthLeavesTheRequestOwed) {
    // 8 bytes come for a one-register read, but their count names a 10-byte answer: another
    // request's reply cut at this one's length, no answer to it. Its own answer comes during
    // the repeat's wait, and the repeat's own answer comes later still, while the next
    // one-register read would wait: the next read waits for it and takes its own value.
    const std::uint64_t start = clock.nowUs();
    port.script.push_back({fromHex("01 03 00 04 03 83 07 FD"), 200000});
    port.arriveAt(start + 700000, fromHex("01 03 00 02 00 05 24 09"));
    port.script.push_back({fromHex("01 03 00 02 00 05 24 09"), 900000});
    const TxReply first = link.read(0x29);
    ASSERT_EQ(first, TxResult::Done);
    EXPECT_EQ(first.word(), 5);
    ASSERT_EQ(port.requests.size(), 2U);

    port.script.push_back({fromHex("01 03 00 02 00 09 24 0C"), 400000});
    const TxReply next = link.read(0x24);
    ASSERT_EQ(next, TxResult::Done);
    EXPECT_EQ(next.word(), 9);
    // The next read went out only once the repeat's answer was in.
    ASSERT_GE(port.requests.size(), 3U);
    EXPECT_GE(port.requests.back().timeUs, port.requests[1].timeUs + 900000);
}

struct ReadsTold final : WriteListener {
    void acknowledged(std::uint16_t, std::uint16_t) override {}
    void readAnswered(std::uint16_t reg, std::uint16_t value) override {
        told.emplace_back(reg, value);
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> told;
};

TEST_F(FastTimingTest, AReadInACertaintyIsToldOnlyOnceFoundCertain) {
    ReadsTold reads;
    link.setWriteListener(&reads);
    {
        DriveLink::Certainty certainty(link);
        port.script.push_back({fromHex(kReply1000), 3000});
        ASSERT_EQ(link.read(0), TxResult::Done);
        EXPECT_TRUE(reads.told.empty());
        ASSERT_TRUE(certainty.certain());
    }
    ASSERT_EQ(reads.told.size(), 1U);
    EXPECT_EQ(reads.told[0], std::make_pair(std::uint16_t{0}, std::uint16_t{1000}));

    // A second answer right behind the one taken: the value taken may be another request's.
    reads.told.clear();
    {
        DriveLink::Certainty certainty(link);
        port.script.push_back({fromHex(kReply1000), 3000});
        ASSERT_EQ(link.read(1), TxResult::Done);
        port.arriveAt(clock.nowUs() + 500, fromHex("01 03 00 02 00 05 24 09"));
        EXPECT_FALSE(certainty.certain());
    }
    EXPECT_TRUE(reads.told.empty());

    // Outside a Certainty a read is told at once.
    port.script.push_back({fromHex(kReply1000), 3000});
    ASSERT_EQ(link.read(2), TxResult::Done);
    ASSERT_EQ(reads.told.size(), 1U);
    EXPECT_EQ(reads.told[0].first, 2);
    link.setWriteListener(nullptr);
}

TEST_F(FastTimingTest, ASilentDriveTimesOutOnEveryAttempt) {
    for (int i = 0; i < 3; ++i) port.script.push_back({{}, 0});
    const auto start = clock.nowUs();
    EXPECT_EQ(link.read(0, 1, 3), TxResult::GaveUp);
    EXPECT_EQ(port.requests.size(), 3U);
    EXPECT_EQ(state.LinkFaultCount, 12);
    // Three deadlines and the two gaps between the attempts. No gap is waited before the first or
    // after the last.
    EXPECT_EQ(clock.nowUs() - start, 3 * 602000U + 2 * 1014U);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FastTimingTest, AFailedCheckIsRetriedWithItsMessage) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 B4 E4"), 3000});  // CRC bytes swapped
    port.script.push_back({fromHex(kReply1000), 3000});
    // The read still ends as Done: the message reports the failed attempt and does not stop the
    // repeat.
    ASSERT_EQ(link.read(0), TxResult::Done);
    EXPECT_EQ(port.requests.size(), 2U);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("CRC failed!")});
}

TEST_F(FastTimingTest, TheDrivesEepromWaitsStay) {
    port.script.push_back({fromHex("01 06 00 0C 00 01 88 09"), 3000});
    const auto start = clock.nowUs();
    ASSERT_EQ(link.write(12, 1, 12, {.extraPreWaitMs = 1000, .afterReceiveMs = 500}),
              TxResult::Done);
    EXPECT_EQ((clock.nowUs() - start) / 1000, 1001U + 501U);
}

TEST_F(FastTimingTest, EventsInsideTheFastWaitsCannotSendOrTakeTheReply) {
    port.script.push_back({fromHex(kReply1000), 3000});
    port.script.push_back({fromHex(kReply1000), 3000});
    std::vector<TxResult> refused;
    clock.everyEvents([&] {
        link.ReceiveReply(1, 3);
        refused.push_back(link.read(9));
    });
    ASSERT_EQ(link.read(0), TxResult::Done);
    const TxReply second = link.read(1);  // the gap's wait runs events too
    ASSERT_EQ(second, TxResult::Done);
    clock.clearEvents();
    EXPECT_EQ(port.requests.size(), 2U);
    EXPECT_EQ(second.word(), 1000);
    ASSERT_FALSE(refused.empty());
    for (TxResult r : refused) EXPECT_EQ(r, TxResult::Refused);
}

TEST_F(FastTimingTest, SwitchedOffTheDrivesTimingIsBack) {
    link.setFastTiming(false);
    port.script.push_back({fromHex(kReply1000), 3000});
    const auto start = clock.nowUs();
    ASSERT_EQ(link.read(0), TxResult::Done);
    // Back to one write per byte and the full 173 ms. The mode can be changed on a line that is
    // already open.
    EXPECT_EQ(port.writeCalls, 8);
    EXPECT_EQ((clock.nowUs() - start) / 1000, 16U + 53U + 51U + 53U);
}

}  // namespace
}  // namespace veltrane::link
