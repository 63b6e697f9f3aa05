// Which request a reply answers, decided over timelines of requests sent, answers taken and
// bytes that came outside a reply's own wait. One row a timeline.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/crc.h"
#include "link/reply_ledger.h"
#include "support/frames.h"

namespace veltrane::link {
namespace {

using Kind = ReplyLedger::Kind;

RequestFrame frameOf(const Bytes& bytes) {
    RequestFrame frame{};
    std::copy_n(bytes.begin(), frame.size(), frame.begin());
    return frame;
}

RequestFrame readOf(std::uint16_t reg, std::uint16_t count = 1) {
    return frameOf(testing::requestFrame(kReadRegisters, reg, count));
}

RequestFrame writeOf(std::uint16_t reg, std::uint16_t value) {
    return frameOf(testing::requestFrame(kWriteRegister, reg, value));
}

Bytes withCrc(Bytes frame) {
    const auto crc = ComputeCrc16(frame);
    frame.push_back(crc[0]);
    frame.push_back(crc[1]);
    return frame;
}

// The drive's answer to a read: a two-byte count, then the values.
Bytes readReply(std::vector<std::uint16_t> words) {
    Bytes frame{1, kReadRegisters, 0, static_cast<std::uint8_t>(2 * words.size())};
    for (const std::uint16_t w : words) {
        frame.push_back(static_cast<std::uint8_t>(w >> 8));
        frame.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return withCrc(frame);
}

Bytes bytesOf(const RequestFrame& frame) { return Bytes(frame.begin(), frame.end()); }

struct Step {
    enum class Op { Sent, Answered, Outside } op;
    std::uint64_t atMs;
    RequestFrame frame{};  // Sent, Answered
    Bytes bytes;           // Outside
    std::vector<Kind> told{};  // Outside: what each frame was
};

Step sent(std::uint64_t ms, RequestFrame f) { return {Step::Op::Sent, ms, f, {}, {}}; }
Step answered(std::uint64_t ms, RequestFrame f) { return {Step::Op::Answered, ms, f, {}, {}}; }
Step outside(std::uint64_t ms, Bytes b, std::vector<Kind> told) {
    return {Step::Op::Outside, ms, {}, std::move(b), std::move(told)};
}

struct Timeline {
    const char* name;
    std::vector<Step> steps;
    std::optional<RequestFrame> next;  // asked after the steps
    bool nextMustWait;                 // an earlier question is still owed
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Timeline> kTimelines = {
    // The first copy timed out; the retry took an answer. The other copy's answer, when it
    // comes, answers the same question and is set aside: register 1 may be asked then.
    {"RetryAnsweredThenTheOtherCopysAnswer",
     {sent(0, readOf(0)), sent(630, readOf(0)), answered(720, readOf(0)),
      outside(760, readReply({1000}), {Kind::Late})},
     readOf(1),
     false},
    // Until that answer has come, register 1 waits: a reply to it would read the same.
    {"AnOwedCopyHoldsTheNextQuestion",
     {sent(0, readOf(0)), sent(630, readOf(0)), answered(720, readOf(0))},
     readOf(1),
     true},
    // An answer settles everything asked before it: the drive answers in order.
    {"AnAnswerSettlesWhatWasAskedBefore",
     {sent(0, readOf(0)), sent(630, readOf(0)), sent(1260, readOf(0)),
      answered(1300, readOf(0)), sent(1400, readOf(1)), answered(1460, readOf(1))},
     readOf(31),
     false},
    {"ASecondCopyOfTheLastAnswer",
     {sent(0, readOf(0)), answered(6, readOf(0)), outside(11, readReply({1000}), {Kind::Doubled})},
     readOf(1),
     false},
    {"AWriteIsAnsweredByItsOwnEchoOnly",
     {sent(0, writeOf(0, 1234)), outside(700, bytesOf(writeOf(1, 321)), {Kind::Unowed})},
     writeOf(1, 321),
     false},
    // A write waits for nothing: its answer is its own echo.
    {"AnOwedReadDoesNotHoldAWrite",
     {sent(0, readOf(0))},
     writeOf(1, 321),
     false},
    {"AnOwedReadOfAnotherCountDoesNotHoldARead",
     {sent(0, readOf(0, 2))},
     readOf(31),
     false},
    {"AReadReplyWhenOnlyAWriteWasAsked",
     {sent(0, writeOf(0, 1234)), answered(60, writeOf(0, 1234)),
      outside(90, readReply({7}), {Kind::Unowed})},
     std::nullopt,
     false},
    {"TheLinesEchoOfARead",
     {sent(0, readOf(0)), outside(3, bytesOf(readOf(0)), {Kind::Echo})},
     std::nullopt,
     false},
    {"TwoFramesAtOnceEachPlaced",
     {sent(0, readOf(0)), sent(630, readOf(0)), answered(700, readOf(0)),
      outside(800, readReply({1000}) + readReply({1000}), {Kind::Late, Kind::Doubled})},
     std::nullopt,
     false},
    {"NoiseIsNoFrame",
     {outside(5, Bytes{0xFF, 0x00, 0x13}, {Kind::Unowed})},
     std::nullopt,
     false},
    // A reply of another count is the fence's: it settles the lost read before it.
    {"TheFencesAnswerSettlesTheLostRead",
     {sent(0, readOf(0)), sent(1300, readOf(0, 2)),
      outside(1350, readReply({1000}) + readReply({0, 0}), {Kind::Late, Kind::Late})},
     readOf(1),
     false},
};

void PrintTo(const Timeline& t, std::ostream* os) { *os << t.name; }

class Timelines : public ::testing::TestWithParam<Timeline> {};

TEST_P(Timelines, EachReplyIsPlacedOrSetAside) {
    const Timeline& t = GetParam();
    ReplyLedger ledger;
    for (const Step& step : t.steps) {
        const std::uint64_t us = step.atMs * 1000;
        switch (step.op) {
            case Step::Op::Sent:
                ledger.sent(step.frame, us);
                break;
            case Step::Op::Answered:
                ledger.answered(step.frame, us);
                break;
            case Step::Op::Outside: {
                std::vector<Kind> told;
                for (const auto& aside : ledger.arrivedOutside(step.bytes, us)) {
                    told.push_back(aside.kind);
                }
                EXPECT_EQ(told, step.told) << "at " << step.atMs << " ms";
                break;
            }
        }
    }
    if (t.next) {
        EXPECT_EQ(ledger.owesConfusable(*t.next), t.nextMustWait);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Timelines, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyLedger, AFrameArrivingInPiecesIsHeldUntilWhole) {
    ReplyLedger ledger;
    ledger.sent(readOf(0), 0);
    const Bytes reply = readReply({1000});
    EXPECT_TRUE(ledger.arrivedOutside(Bytes(reply.begin(), reply.begin() + 3), 700'000).empty());
    EXPECT_TRUE(ledger.holdsPartialFrame());
    EXPECT_EQ(ledger.partialFrameLacks(), 1U) << "its count's second byte, then the rest";
    EXPECT_TRUE(ledger.arrivedOutside(Bytes(reply.begin() + 3, reply.begin() + 4), 701'000).empty());
    EXPECT_EQ(ledger.partialFrameLacks(), 4U);
    const auto told = ledger.arrivedOutside(Bytes(reply.begin() + 4, reply.end()), 702'000);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].kind, Kind::Late);
    EXPECT_EQ(told[0].afterUs, 702'000U);
    EXPECT_FALSE(ledger.holdsPartialFrame());
}

TEST(ReplyLedger, TheFenceHasALengthNoOwedRequestHas) {
    ReplyLedger ledger;
    ledger.sent(readOf(0), 0);
    EXPECT_EQ(ledger.fence(readOf(1)), readOf(0, 2)) << "one-register replies are 8 bytes, the fence's 10";
    ledger.sent(readOf(31, 2), 0);
    EXPECT_EQ(ledger.fence(readOf(1)), readOf(64, 3)) << "a read of two registers owed: the fence reads 3";
    ledger.clear();
    EXPECT_FALSE(ledger.owesConfusable(readOf(1)));
}

TEST(ReplyLedger, AHugeCountBeginsNoFrame) {
    ReplyLedger ledger;
    // 01 03 FF FF would announce 65535 bytes: no reply of the drive's is that long, and the
    // ledger holds nothing for it.
    const auto told = ledger.arrivedOutside(Bytes{1, 3, 0xFF, 0xFF, 0, 0}, 0);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_FALSE(told[0].frame);
    EXPECT_FALSE(ledger.holdsPartialFrame());
}

}  // namespace
}  // namespace veltrane::link
