// The drive's one transmitter on the in-process port, to the microsecond: replies go out in
// the order the requests came, a late reply holds up the answers after it, and the copies of
// a doubled reply are byte for byte the same and queue like any reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "link/virtual_clock.h"
#include "sim/line_timing.h"
#include "sim/sim_port.h"

namespace veltrane::sim::reply_order {
namespace {

using link::Bytes;
using link::fromHex;
using link::toHex;

// An 8-byte request or reply is on the line for 8 x 11 / 38400 s = 2291 us.
constexpr std::uint64_t kFrameUs = lineTimeUs(8);
constexpr std::uint64_t kReactionUs = DriveModel::kReactionUs;

// Reads of registers 0, 1, 31, 32 and 78: five different answers, 1000, 200, 1024, 1 and 50.
const std::vector<Bytes> kReads = {
    fromHex("01 03 00 00 00 01 84 0A"), fromHex("01 03 00 01 00 01 D5 CA"),
    fromHex("01 03 00 1F 00 01 B5 CC"), fromHex("01 03 00 20 00 01 85 C0"),
    fromHex("01 03 00 4E 00 01 E4 1D"),
};

// What an unspoiled drive answers to request.
Bytes answerTo(const Bytes& request) {
    DriveModel drive;
    return drive.handleRequest(request, 0).allBytes();
}

std::vector<FrameRecord> replies(const SimPort& port) {
    std::vector<FrameRecord> out;
    for (const auto& record : port.traffic()) {
        if (!record.fromTool) out.push_back(record);
    }
    return out;
}

// --- Late replies, beyond the tool's two reply windows -----------------------------------

struct LateRow {
    std::uint32_t delayMs;
    int times;  // FaultConfig::times: the first this many replies are late; -1: all
};

void PrintTo(const LateRow& row, std::ostream* os) {
    *os << "late by " << row.delayMs << " ms, times " << row.times;
}

class LateRepliesInOrder : public ::testing::TestWithParam<LateRow> {};

// Five reads, one every 630 ms (the tool's time-out at the drive's timing), each request
// written back to back. Reply k is due kReactionUs after its request, plus the delay when it
// is spoiled, and starts when it is due or when reply k - 1 is through, whichever is later.
TEST_P(LateRepliesInOrder, GoOutInTheOrderAskedAndHoldUpTheAnswersAfterThem) {
    const LateRow row = GetParam();
    link::VirtualClock clock;
    SimPort port(clock);
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    port.setFault({.fault = Fault::LateReply, .delayMs = row.delayMs, .times = row.times});

    const std::uint64_t t0 = clock.nowUs();
    constexpr std::uint64_t kEveryUs = 630'000;
    for (std::size_t k = 0; k < kReads.size(); ++k) {
        clock.advanceUs(t0 + k * kEveryUs - clock.nowUs());
        port.write(kReads[k]);
    }
    clock.advanceUs(kReads.size() * kEveryUs + row.delayMs * 1000ULL + 100'000);

    Bytes expectedBytes;
    for (const Bytes& request : kReads) {
        const Bytes answer = answerTo(request);
        expectedBytes.insert(expectedBytes.end(), answer.begin(), answer.end());
    }
    EXPECT_EQ(toHex(port.readAll()), toHex(expectedBytes)) << "every answer, in the order asked";

    const auto sent = replies(port);
    ASSERT_EQ(sent.size(), kReads.size());
    std::uint64_t transmitterFreeUs = 0;
    int held = 0;
    for (std::size_t k = 0; k < kReads.size(); ++k) {
        const bool spoiled = row.times < 0 || static_cast<int>(k) < row.times;
        const std::uint64_t dueUs =
            t0 + k * kEveryUs + kFrameUs + kReactionUs + (spoiled ? row.delayMs * 1000ULL : 0);
        const std::uint64_t startUs = std::max(dueUs, transmitterFreeUs);
        if (startUs > dueUs) ++held;
        EXPECT_EQ(toHex(sent[k].bytes), toHex(answerTo(kReads[k]))) << "reply " << k;
        EXPECT_EQ(sent[k].startUs, startUs + lineTimeUs(1)) << "reply " << k;
        EXPECT_EQ(sent[k].timeUs, startUs + kFrameUs) << "reply " << k;
        transmitterFreeUs = startUs + kFrameUs;
    }
    if (row.times > 0) {
        // Late beyond two windows, the first spoiled reply is still to come when the prompt
        // ones after the last spoiled request are due: they wait.
        EXPECT_GT(held, 0) << "a late reply holds up the prompt answers after it";
    }
}

INSTANTIATE_TEST_SUITE_P(BeyondTwoWindows, LateRepliesInOrder,
                         ::testing::Values(LateRow{1250, 1}, LateRow{1250, 3}, LateRow{1250, -1},
                                           LateRow{1800, 1}, LateRow{1800, 3}, LateRow{1800, -1},
                                           LateRow{2500, 1}, LateRow{2500, 3}, LateRow{2500, -1},
                                           LateRow{5000, 1}, LateRow{5000, 3}, LateRow{5000, -1}),
                         [](const auto& info) {
                             const int times = info.param.times;
                             return std::to_string(info.param.delayMs) + "ms_" +
                                    (times < 0 ? std::string("Always")
                                               : std::to_string(times) + "Times");
                         });

// --- Doubled replies ---------------------------------------------------------------------

struct CopiesRow {
    const char* name;
    FaultConfig fault;
    Bytes request;
    // Each copy's first byte on the line, from the end of the request.
    std::vector<std::uint64_t> copyStartsUs;
};

void PrintTo(const CopiesRow& row, std::ostream* os) {
    *os << row.name;
}

FaultConfig copies(std::uint32_t delayMs, int copies = 2, int times = -1) {
    return {.fault = Fault::Duplicate, .delayMs = delayMs, .times = times, .copies = copies};
}

// A read of sixteen registers: address, function, two-byte count, 32 data bytes and the CRC,
// 38 bytes, on the line for 38 x 11 / 38400 s = 10885 us.
const Bytes kReadSixteen = fromHex("01 03 00 00 00 10 44 06");
constexpr std::uint64_t kSixteenUs = lineTimeUs(38);
const Bytes kWriteStep = fromHex("01 06 00 20 00 10 89 CC");

// A copy starts its gap after the copy before it started, or when that one is through, if
// later: the drive has one transmitter.
const CopiesRow kCopiesRows[] = {
    {"DefaultGap", copies(0), kReads[0], {kReactionUs, kReactionUs + kDefaultCopyGapMs * 1000}},
    {"ThirtyMs", copies(30), kReads[0], {kReactionUs, kReactionUs + 30'000}},
    {"TwoHundredMs", copies(200), kReads[0], {kReactionUs, kReactionUs + 200'000}},
    // 1 ms after the first one started, a 2291 us reply is still going out.
    {"GapShorterThanTheReply", copies(1), kReads[0], {kReactionUs, kReactionUs + kFrameUs}},
    {"SixteenRegistersFiveMsApart",
     copies(5),
     kReadSixteen,
     {kReactionUs, kReactionUs + kSixteenUs}},
    {"WriteAcknowledgedThreeTimes",
     copies(5, 3),
     kWriteStep,
     {kReactionUs, kReactionUs + 5000, kReactionUs + 10'000}},
    {"ThreeCopiesThirtyMsApart",
     copies(30, 3),
     kReads[1],
     {kReactionUs, kReactionUs + 30'000, kReactionUs + 60'000}},
};

class DoubledReplies : public ::testing::TestWithParam<CopiesRow> {};

TEST_P(DoubledReplies, EachCopyIsTheSameFrameAtItsGap) {
    const CopiesRow& row = GetParam();
    link::VirtualClock clock;
    SimPort port(clock);
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    port.setFault(row.fault);
    const std::uint64_t t0 = clock.nowUs();
    port.write(row.request);
    const std::uint64_t requestEndUs = t0 + kFrameUs;
    clock.advanceMs(1000);

    const Bytes answer = answerTo(row.request);
    const auto sent = replies(port);
    ASSERT_EQ(sent.size(), row.copyStartsUs.size());
    Bytes all;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(toHex(sent[i].bytes), toHex(answer)) << "copy " << i;
        EXPECT_EQ(sent[i].startUs, requestEndUs + row.copyStartsUs[i] + lineTimeUs(1))
            << "copy " << i;
        EXPECT_EQ(sent[i].timeUs, requestEndUs + row.copyStartsUs[i] + lineTimeUs(answer.size()))
            << "copy " << i;
        all.insert(all.end(), answer.begin(), answer.end());
    }
    EXPECT_EQ(toHex(port.readAll()), toHex(all));
}

INSTANTIATE_TEST_SUITE_P(Copies, DoubledReplies, ::testing::ValuesIn(kCopiesRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The copies are replies like any other: a request that comes while they are due is answered
// after the last of them, and `times` spoils only the first requests.
TEST(DoubledReplies, TheNextAnswerWaitsForTheLastCopyAndTimesCountsRequests) {
    link::VirtualClock clock;
    SimPort port(clock);
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    port.setFault(copies(200, 3, 1));
    const std::uint64_t t0 = clock.nowUs();
    port.write(kReads[0]);
    clock.advanceMs(100);
    port.write(kReads[1]);  // due at 100 ms + 3.8 ms, while the copies still go out
    clock.advanceMs(1000);

    const auto sent = replies(port);
    ASSERT_EQ(sent.size(), 4U);
    const std::uint64_t lastCopyStartUs = t0 + kFrameUs + kReactionUs + 400'000;
    EXPECT_EQ(sent[2].startUs, lastCopyStartUs + lineTimeUs(1));
    EXPECT_EQ(toHex(sent[3].bytes), toHex(answerTo(kReads[1])));
    EXPECT_EQ(sent[3].startUs, lastCopyStartUs + kFrameUs + lineTimeUs(1))
        << "held up until the third copy is through";
    const std::string first = toHex(answerTo(kReads[0]));
    EXPECT_EQ(toHex(port.readAll()),
              first + " " + first + " " + first + " " + toHex(answerTo(kReads[1])));
}

}  // namespace
}  // namespace veltrane::sim::reply_order
