// Every fault the simulated drive can show, against the real link: what the link counts,
// what the user is told, how often the request goes out and how long it all takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "link/bytes.h"
#include "link/frame_trace.h"
#include "sim/fault_names.h"
#include "sim/line_timing.h"
#include "support/drive_texts.h"
#include "support/rig.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::sim {
namespace {

using link::TxResult;

using testing::kComError;
const QString kDevice = QStringLiteral("Receive Device Num failed!");
const QString kCrc = QStringLiteral("CRC failed!");
const QString kRestart = QStringLiteral("Please check connection and restart!");

enum class Op {
    Read,     // link.read(0): register 0, 12 attempts
    Write,    // link.write(32, 16): 12 attempts
    Checked,  // WriteRegisterChecked(1, 32, 16): 4 attempts, lamp, CommFault
};

const char* opName(Op op) {
    switch (op) {
        case Op::Read:
            return "Read";
        case Op::Write:
            return "Write";
        case Op::Checked:
            return "Checked";
    }
    return "";
}

struct Row {
    FaultConfig fault;
    Op op;
    std::optional<TxResult> result;  // run()'s outcome; WriteRegisterChecked has none
    int linkFaultCount;              // after the last ReceiveReply
    std::vector<QString> messages;   // in order, each titled "Com Error!"
    int attempts;                    // requests the drive received
    std::uint64_t durationMs;        // virtual time the operation took
    const char* name;
};

std::vector<QString> times(int n, const QString& text) {
    return std::vector<QString>(n, text);
}

std::vector<QString> operator+(std::vector<QString> a, const std::vector<QString>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Times at 38400 baud, BaudKilo 38, each WaitMs(ms) taking ms + 1 on the virtual clock:
//  - sending: 8 bytes, each followed by WaitMs(1): 16 ms;
//  - pre-wait and post-wait: 8 x 10 / 38 + 50 = 52, so 53 ms;
//  - poll wait: 8 / 38 + 50 = 50, so 51 ms; one more after reading a complete reply.
// A prompt answer: 16 + 53 + 51 + 53 = 173 ms. A drive that never answers: 16 + 53 + 11 x 51
// = 630 ms an attempt. A reply judged and refused: 16 + 53 + 51 = 120 ms. A surplus at the
// first poll: 16 + 53 = 69 ms.
constexpr std::uint64_t kPrompt = 173;
constexpr std::uint64_t kSilentAttempt = 630;
constexpr std::uint64_t kRefusedAttempt = 120;
constexpr std::uint64_t kSurplusAttempt = 69;

FaultConfig fault(Fault f, int times = -1) {
    FaultConfig config;
    config.fault = f;
    config.times = times;
    return config;
}

FaultConfig flood(std::uint64_t bytes) {
    FaultConfig config = fault(Fault::Flood);
    config.floodBytes = bytes;
    return config;
}

FaultConfig silentFrom(std::uint16_t reg) {
    FaultConfig config = fault(Fault::SilentFromRegister);
    config.fromRegister = reg;
    return config;
}

FaultConfig late(std::uint32_t ms, int times = -1) {
    FaultConfig config = fault(Fault::LateReply, times);
    config.delayMs = ms;
    return config;
}

FaultConfig twice(std::uint32_t ms, int times = -1, int copies = 2) {
    FaultConfig config = fault(Fault::Duplicate, times);
    config.delayMs = ms;
    config.copies = copies;
    return config;
}

const Row kRows[] = {
    {fault(Fault::None), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "NoFault"},
    {fault(Fault::None), Op::Write, TxResult::Done, 0, {}, 1, kPrompt, "NoFault"},
    {fault(Fault::None), Op::Checked, {}, 0, {}, 1, kPrompt, "NoFault"},

    // A drive that never answers: 11 polls, then the time-out, on every attempt.
    {fault(Fault::Silent), Op::Read, TxResult::GaveUp, 12, {}, 12, 12 * kSilentAttempt, "Silent"},
    {fault(Fault::Silent), Op::Checked, {}, 12, {kRestart}, 4, 4 * kSilentAttempt, "Silent"},
    {fault(Fault::Silent, 3),
     Op::Read,
     TxResult::Done,
     0,
     {},
     4,
     3 * kSilentAttempt + kPrompt,
     "SilentThreeTimes"},
    {fault(Fault::Silent, 2),
     Op::Checked,
     {},
     0,
     {},
     3,
     2 * kSilentAttempt + kPrompt,
     "SilentTwice"},
    {silentFrom(32), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "SilentFromRegister32"},
    {silentFrom(32),
     Op::Write,
     TxResult::GaveUp,
     12,
     {},
     12,
     12 * kSilentAttempt,
     "SilentFromRegister32"},

    // Another device's reply: the message on every attempt.
    {fault(Fault::WrongAddress), Op::Read, TxResult::GaveUp, 1, times(12, kDevice), 12,
     12 * kRefusedAttempt, "WrongAddress"},
    {fault(Fault::WrongAddress),
     Op::Checked,
     {},
     1,
     times(4, kDevice) + times(1, kRestart),
     4,
     4 * kRefusedAttempt,
     "WrongAddress"},
    {fault(Fault::WrongAddress, 1),
     Op::Write,
     TxResult::Done,
     0,
     {kDevice},
     2,
     kRefusedAttempt + kPrompt,
     "WrongAddressOnce"},

    {fault(Fault::CorruptCrc), Op::Read, TxResult::GaveUp, 1, times(12, kCrc), 12,
     12 * kRefusedAttempt, "CorruptCrc"},
    {fault(Fault::CorruptCrc),
     Op::Checked,
     {},
     1,
     times(4, kCrc) + times(1, kRestart),
     4,
     4 * kRefusedAttempt,
     "CorruptCrc"},
    {fault(Fault::CorruptCrc, 2), Op::Read, TxResult::Done, 0, times(2, kCrc), 3,
     2 * kRefusedAttempt + kPrompt, "CorruptCrcTwice"},

    // The standard layout is one byte short: the link waits for a byte that never comes.
    {fault(Fault::StandardReadReply),
     Op::Read,
     TxResult::GaveUp,
     12,
     {},
     12,
     12 * kSilentAttempt,
     "StandardReadReply"},
    {fault(Fault::StandardReadReply),
     Op::Write,
     TxResult::Done,
     0,
     {},
     1,
     kPrompt,
     "StandardReadReply"},

    // A slow but correct reply is a success on the first attempt. 200 ms late, it is complete
    // at the fourth poll (69, 120, 171, 222 ms): 222 + 51 + 53 = 326 ms.
    {late(0), Op::Read, TxResult::Done, 0, {}, 1, 326, "LateReply"},
    {late(0), Op::Checked, {}, 0, {}, 1, 326, "LateReply"},
    // Too late for all eleven polls: the attempt times out, and so do the next two, for the
    // drive answers in order: the late reply goes out at 16 + 1.5 + 2000 = 2018 ms and the
    // answers to the three copies sent meanwhile right behind it. The fourth copy (sent at
    // 3 x 630 = 1890 ms) finds all 32 bytes at its third poll (1890 + 16 + 53 + 2 x 51 = 2061
    // ms): four copies of one answer, byte for byte, which answer the same question. The first
    // is taken (2061 + 51 + 53 = 2165 ms) and the rest set aside as the owed copies' answers.
    {late(2000, 1),
     Op::Read,
     TxResult::Done,
     0,
     {},
     4,
     3 * kSilentAttempt + 16 + 53 + 2 * 51 + 51 + 53,
     "LateBeyondThePolls"},

    // Incomplete at the first poll, complete at the second: accepted at once.
    {fault(Fault::Dribble), Op::Read, TxResult::Done, 0, {}, 1, kPrompt + 51, "Dribble"},
    {fault(Fault::Dribble), Op::Checked, {}, 0, {}, 1, kPrompt + 51, "Dribble"},

    // More bytes than expected at the first poll: counted without a message.
    {fault(Fault::SurplusByte),
     Op::Read,
     TxResult::GaveUp,
     1,
     {},
     12,
     12 * kSurplusAttempt,
     "SurplusByte"},
    {fault(Fault::SurplusByte, 1),
     Op::Write,
     TxResult::Done,
     0,
     {},
     2,
     kSurplusAttempt + kPrompt,
     "SurplusByteOnce"},
    {fault(Fault::Noise), Op::Read, TxResult::GaveUp, 1, {}, 12, 12 * kSurplusAttempt, "Noise"},

    // Reads of one register and writes are answered as ever.
    {fault(Fault::SingleReads), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "SingleReads"},
    {fault(Fault::SingleReads), Op::Write, TxResult::Done, 0, {}, 1, kPrompt, "SingleReads"},
    {fault(Fault::Noise), Op::Checked, {}, 1, {kRestart}, 4, 4 * kSurplusAttempt, "Noise"},

    // A megabyte of noise instead of each reply: more than a reply at the first poll.
    {flood(1 << 20), Op::Read, TxResult::GaveUp, 1, {}, 12, 12 * kSurplusAttempt, "Flood"},
    {flood(1 << 20), Op::Checked, {}, 1, {kRestart}, 4, 4 * kSurplusAttempt, "Flood"},

    // Every reply sent twice: 5 ms after the first one started, an 8-byte reply (2.3 ms) is
    // through and the copy ends at 16 + 1.5 + 5 + 2.3 = 25 ms, before the first poll (69 ms):
    // 16 bytes, two copies of one answer byte for byte. Whichever of them answers the
    // request, its value is the same: the first is taken, the second set aside. Thirty
    // milliseconds apart, the copy (ends at 50 ms) is there at the first poll as well.
    {twice(0), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "Duplicate"},
    {twice(0), Op::Write, TxResult::Done, 0, {}, 1, kPrompt, "Duplicate"},
    {twice(0), Op::Checked, {}, 0, {}, 1, kPrompt, "Duplicate"},
    {twice(0, 1), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "DuplicateOnce"},
    {twice(30), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "Duplicate30ms"},
    // Two hundred milliseconds apart, the copy comes at 16 + 1.5 + 200 = 218 ms, after the
    // transaction (173 ms) took the first one: this transaction cannot see it (the next
    // request looks at it before it goes out).
    {twice(200), Op::Read, TxResult::Done, 0, {}, 1, kPrompt, "Duplicate200ms"},
    {twice(200), Op::Write, TxResult::Done, 0, {}, 1, kPrompt, "Duplicate200ms"},
    // A write acknowledged three times: 24 bytes at the first poll, three copies of one echo.
    {twice(0, -1, 3), Op::Write, TxResult::Done, 0, {}, 1, kPrompt, "ThreeCopies"},
    {twice(0, 1, 3), Op::Checked, {}, 0, {}, 1, kPrompt, "ThreeCopiesOnce"},

    // The line goes during the first reply: that attempt fails at its first poll and the port
    // stays closed, so nothing more goes out.
    {fault(Fault::Vanish), Op::Read, TxResult::GaveUp, 12, {}, 1, kSurplusAttempt, "Vanish"},
    // A lost port is told once, by whoever watches it: the link adds no message of its own.
    {fault(Fault::Vanish), Op::Checked, {}, 12, {}, 1, kSurplusAttempt, "Vanish"},
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << faultName(row.fault.fault) << " " << opName(row.op);
}

class FaultMatrix : public ::testing::TestWithParam<Row> {};

TEST_P(FaultMatrix, LinkCountsShowsAndRetriesAsTheDriveMisbehaves) {
    const Row& row = GetParam();
    testing::Rig rig;
    rig.drive.setFault(row.fault);
    const std::uint64_t startUs = rig.clock.nowUs();

    std::optional<TxResult> result;
    std::uint16_t readWord = 0;
    link::Bytes expectedRequest;
    switch (row.op) {
        case Op::Read: {
            const link::TxReply reply = rig.link.read(0);
            result = reply;
            readWord = reply.word();
            expectedRequest = link::fromHex("01 03 00 00 00 01 84 0A");
            break;
        }
        case Op::Write:
            result = rig.link.write(32, 16);
            expectedRequest = link::fromHex("01 06 00 20 00 10 89 CC");
            break;
        case Op::Checked:
            rig.link.WriteRegisterChecked(1, 32, 16);
            expectedRequest = link::fromHex("01 06 00 20 00 10 89 CC");
            break;
    }

    EXPECT_EQ(result, row.result);
    EXPECT_EQ(rig.app.link.LinkFaultCount, row.linkFaultCount);
    EXPECT_EQ(rig.messages.texts(), row.messages);
    for (const auto& message : rig.messages.shown) {
        EXPECT_EQ(message.title, kComError);
        EXPECT_EQ(message.buttons, ui::MessageButtons::Ok);
    }
    const auto requests = rig.drive.requests();
    EXPECT_EQ(static_cast<int>(requests.size()), row.attempts);
    EXPECT_TRUE(std::all_of(requests.begin(), requests.end(),
                            [&](const link::Bytes& r) { return r == expectedRequest; }));
    EXPECT_EQ((rig.clock.nowUs() - startUs) / 1000, row.durationMs);

    const bool succeeded = row.linkFaultCount == 0;
    if (row.op == Op::Checked) {
        EXPECT_EQ(rig.lamp.current(), succeeded ? ui::kLampIdle : ui::kLampBusy);
        EXPECT_EQ(rig.app.link.CommFault, !succeeded);
    } else {
        EXPECT_FALSE(rig.app.link.CommFault) << "run() leaves the failure tail to its caller";
    }
    if (succeeded && row.op == Op::Read) {
        EXPECT_EQ(readWord, 1000);
        EXPECT_EQ(rig.app.link.ReadValues, std::vector<float>{1000.0F});
    }
    if (succeeded && row.op != Op::Read) {
        EXPECT_EQ(rig.drive.model().reg(32), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultMatrix, ::testing::ValuesIn(kRows), [](const auto& info) {
    return std::string(info.param.name) + "_" + opName(info.param.op);
});

TEST(FaultMatrixCoverage, EveryNamedFaultHasARow) {
    for (Fault f : kAllFaults) {
        const bool covered = std::any_of(std::begin(kRows), std::end(kRows),
                                         [f](const Row& row) { return row.fault.fault == f; });
        EXPECT_TRUE(covered) << faultName(f);
    }
}

// The capture of the step test is the slowest reply the drive sends: a 406-byte reply still
// arriving at the first poll is accepted on its first attempt.
TEST(FaultMatrixCapture, DribbledCaptureIsAcceptedOnTheFirstAttempt) {
    testing::Rig rig;
    rig.link.write(4, 2048);
    rig.link.write(2, 1);
    rig.drive.clearTraffic();
    rig.drive.setFault(fault(Fault::Dribble));

    EXPECT_EQ(rig.link.read(5, 200), TxResult::Done);
    EXPECT_EQ(rig.app.link.LinkFaultCount, 0);
    EXPECT_EQ(rig.drive.requests().size(), 1U);
    ASSERT_EQ(rig.app.link.ReadValues.size(), 200U);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(rig.app.link.ReadValues[i], rig.drive.model().capture()[i]) << "sample " << i;
    }
    EXPECT_TRUE(rig.messages.shown.empty());
}

// After the line has vanished every transaction fails at once, writes nothing and does not
// end the program.
TEST(FaultMatrixVanish, LaterTransactionsFailCleanly) {
    testing::Rig rig;
    rig.drive.setFault(fault(Fault::Vanish));
    EXPECT_EQ(rig.link.read(0), TxResult::GaveUp);
    EXPECT_FALSE(rig.drive.isOpen());
    const std::uint64_t before = rig.clock.nowUs();
    EXPECT_EQ(rig.link.write(33, 1), TxResult::GaveUp);
    EXPECT_EQ(rig.app.link.LinkFaultCount, 12);
    EXPECT_EQ(rig.clock.nowUs(), before) << "no waits on a closed port";
    EXPECT_EQ(rig.drive.requests().size(), 1U);
    EXPECT_EQ(rig.drive.model().reg(33), 0);
}

// A reply too late for its own attempt arrives while the next attempt waits, and the drive,
// answering in order, sends the retry's answer right behind it: the retry finds both, two
// copies of one answer, takes the first, and nothing stale is left for the next transaction.
TEST(FaultMatrixLate, StaleReplyDoesNotDisturbTheNextTransaction) {
    testing::Rig rig;
    rig.drive.setFault(late(700, 1));
    EXPECT_EQ(rig.link.read(0), TxResult::Done);
    EXPECT_EQ(rig.drive.requests().size(), 2U);
    EXPECT_EQ(rig.app.link.LinkFaultCount, 0);
    EXPECT_EQ(rig.drive.bytesWaiting(), 0);

    std::vector<FrameRecord> replies;
    for (const auto& record : rig.drive.traffic()) {
        if (!record.fromTool) replies.push_back(record);
    }
    ASSERT_EQ(replies.size(), 2U);
    const auto& requests = rig.drive.traffic();
    EXPECT_GE(replies[0].startUs, requests[0].timeUs + 700'000) << "the late one";
    EXPECT_LT(replies[0].startUs, requests[1].timeUs + 700'000)
        << "late by 700 ms, not held up itself";
    EXPECT_EQ(replies[1].startUs, replies[0].timeUs + lineTimeUs(1))
        << "the retry's answer waits for the late one, then follows at once";

    const link::TxReply current = rig.link.read(31);
    EXPECT_EQ(current, TxResult::Done);
    EXPECT_EQ(current.word(), 1024);
    EXPECT_EQ(rig.drive.requests().size(), 3U);
}

// A reply that comes after its attempt timed out, against two different requests in a row:
// a read reply names no register, so a late answer to register 0 would pass for register 1's.
// Whatever the lateness, each transaction ends with the drive's own answer or gives up; late
// bytes that come after a different request was asked for are never taken.
enum class LateOp {
    Reads,         // read(0), then read(1): 1000, then 200
    Writes,        // write(0, 1234), then write(1, 321)
    WriteAndRead,  // write(0, 1234), then read(0) back
};

const char* lateOpName(LateOp op) {
    switch (op) {
        case LateOp::Reads:
            return "Reads";
        case LateOp::Writes:
            return "Writes";
        case LateOp::WriteAndRead:
            return "WriteAndRead";
    }
    return "";
}

struct LateRow {
    FaultConfig fault;
    LateOp op;
    bool fast;                 // the fast timing instead of the drive's
    bool done;                 // both transactions answered; otherwise the first gave up
    int requests;              // the drive received
    bool discarded;            // the trace shows late bytes discarded before the second
    std::uint64_t durationMs;  // virtual time of both (0: not asserted)
    const char* name;
};

// The attempt window at 38 kbaud for an 8-byte reply is 52 + 11 x 50 = 602 ms (in the drive's
// timing the time-out comes at 16 + 53 + 11 x 51 = 630 ms after the request's first byte).
// Late by less than that, a reply is taken in its own attempt and the timing is the design's:
// 400 ms late, the first reply (16 + 1.5 + 400 + 2.3 = 420 ms) is complete at the poll at
// 16 + 53 + 7 x 51 = 426 ms, judged after one more poll wait and followed by the post-wait:
// 426 + 51 + 53 = 530 ms, and as long again for the second transaction.
// Late by more, the retry takes the first copy's answer (the same question), and the drive,
// answering in order, sends the retry's own right behind it: 16 bytes, two copies of one
// answer, of which the first is taken. The answer came 700 ms after the first copy went out:
// from then on the link waits as long again as that round trip (with a quarter more), so the
// second transaction's late answer is taken in its own attempt. Late once by 700 ms, the
// first answer comes at 16 + 1.5 + 700 = 718 ms, the retry's (sent at 630 ms) right behind it;
// the retry finds both at its second poll (630 + 16 + 53 + 51 = 750 ms), judges the first
// after one more poll wait and the post-wait (750 + 51 + 53 = 854 ms), and the second
// transaction takes 173 ms: 1027 ms. Where a copy's answer is still owed when the second
// question is asked, it is waited for and set aside before that question goes out.
const LateRow kLateRows[] = {
    {late(400), LateOp::Reads, false, true, 2, false, 2 * 530, "LessThanTheWindowAlways"},
    {late(400), LateOp::Writes, false, true, 2, false, 2 * 530, "LessThanTheWindowAlways"},
    {late(400, 1), LateOp::Reads, false, true, 2, false, 530 + kPrompt, "LessThanTheWindowOnce"},
    {late(400), LateOp::Reads, true, true, 2, false, 0, "LessThanTheWindowAlwaysFast"},
    {late(400, 1), LateOp::Writes, true, true, 2, false, 0, "LessThanTheWindowOnceFast"},

    {late(700, 1), LateOp::Reads, false, true, 3, false, 854 + kPrompt, "MoreThanTheWindowOnce"},
    {late(700, 3), LateOp::Reads, false, true, 3, true, 0, "MoreThanTheWindowThrice"},
    {late(700), LateOp::Reads, false, true, 3, true, 0, "MoreThanTheWindowAlways"},
    {late(650), LateOp::Reads, false, true, 3, true, 0, "JustMoreThanTheWindowAlways"},
    {late(1100), LateOp::Reads, false, true, 3, true, 0, "NearlyTwoWindowsAlways"},
    {late(700, 1), LateOp::Reads, true, true, 3, true, 0, "MoreThanTheWindowOnceFast"},
    {late(700, 3), LateOp::Reads, true, true, 3, true, 0, "MoreThanTheWindowThriceFast"},
    {late(650), LateOp::Reads, true, true, 3, true, 0, "JustMoreThanTheWindowAlwaysFast"},
    {late(700, 1), LateOp::Writes, false, true, 3, false, 0, "MoreThanTheWindowOnce"},
    {late(700), LateOp::Writes, false, true, 3, false, 0, "MoreThanTheWindowAlways"},
    // A write waits for no owed answer (its answer is its own echo): the first copy's late
    // echo, set aside while the second write waits, teaches the round trip too late for that
    // write's first attempt.
    {late(700), LateOp::Writes, true, true, 4, false, 0, "MoreThanTheWindowAlwaysFast"},
    {late(700, 1), LateOp::WriteAndRead, false, true, 3, false, 0, "MoreThanTheWindowOnce"},
    {late(700), LateOp::WriteAndRead, true, true, 4, false, 0, "MoreThanTheWindowAlwaysFast"},

    // Later than all twelve attempts: nothing is taken, the first transaction gives up.
    {late(8000), LateOp::Reads, false, false, 12, false, 12 * kSilentAttempt, "BeyondEveryAttempt"},
    {late(8000), LateOp::Writes, true, false, 12, false, 0, "BeyondEveryAttemptFast"},

    // A drive silent for three requests: no reply was late, but the link cannot know that:
    // the answer taken may be the first copy's, and the other copies' answers would read as
    // register 1's. The fourth copy has gone out by 3 x 630 + 16 = 1906 ms; register 1 waits
    // for their answers until 1906 + 1204 = 3110 ms, then a fence (registers 0 and 1, a
    // 10-byte answer that no copy can give) settles the line in 6 ms, and register 1 takes
    // 173 ms.
    {fault(Fault::Silent, 3), LateOp::Reads, false, true, 6, false,
     3 * kSilentAttempt + 16 + 1204 + 6 + kPrompt, "SilentThreeTimes"},
};

void PrintTo(const LateRow& row, std::ostream* os) {
    *os << row.name << " " << lateOpName(row.op) << (row.fast ? " fast" : "");
}

class LateReplies : public ::testing::TestWithParam<LateRow> {};

class AcknowledgedWrites : public link::WriteListener {
public:
    void acknowledged(std::uint16_t reg, std::uint16_t value) override {
        writes.emplace_back(reg, value);
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> writes;
};

TEST_P(LateReplies, OnlyTheDrivesAnswerToEachRequestIsTaken) {
    const LateRow& row = GetParam();
    testing::Rig rig;
    std::vector<std::string> trace;
    link::FrameTrace frameTrace([&trace](const std::string& line) { trace.push_back(line); });
    rig.link.setTrace(&frameTrace);
    AcknowledgedWrites acknowledged;
    rig.link.setWriteListener(&acknowledged);
    rig.link.setFastTiming(row.fast);
    rig.drive.setFault(row.fault);
    const std::uint64_t startUs = rig.clock.nowUs();

    link::TxResult first = link::TxResult::GaveUp;
    link::TxResult second = link::TxResult::GaveUp;
    std::optional<std::uint16_t> firstValue;
    std::optional<std::uint16_t> secondValue;
    bool discardedBeforeSecond = false;
    switch (row.op) {
        case LateOp::Reads:
        {
            const link::TxReply reply = rig.link.read(0);
            first = reply;
            if (reply.done()) firstValue = reply.word();
            break;
        }
        case LateOp::Writes:
        case LateOp::WriteAndRead:
            first = rig.link.write(0, 1234);
            break;
    }
    const std::size_t traceBeforeSecond = trace.size();
    if (first == link::TxResult::Done) {
        switch (row.op) {
            case LateOp::Reads:
            {
                const link::TxReply reply = rig.link.read(1);
                second = reply;
                if (reply.done()) secondValue = reply.word();
                break;
            }
            case LateOp::Writes:
                second = rig.link.write(1, 321);
                break;
            case LateOp::WriteAndRead:
            {
                const link::TxReply reply = rig.link.read(0);
                second = reply;
                if (reply.done()) secondValue = reply.word();
                break;
            }
        }
        // The late bytes show between the first transaction's end and the second request.
        for (std::size_t i = traceBeforeSecond; i < trace.size(); ++i) {
            if (trace[i].find(" TX ") != std::string::npos) break;
            if (trace[i].find("set aside") != std::string::npos ||
                trace[i].find("the fence's answer") != std::string::npos) {
                discardedBeforeSecond = true;
            }
        }
    }

    std::string traced;
    for (const std::string& line : trace) traced += line + "\n";
    SCOPED_TRACE(traced);
    EXPECT_EQ(first == link::TxResult::Done && second == link::TxResult::Done, row.done);
    EXPECT_EQ(static_cast<int>(rig.drive.requests().size()), row.requests);
    EXPECT_EQ(discardedBeforeSecond, row.discarded);
    EXPECT_TRUE(rig.messages.shown.empty()) << "a late echo is no other device's reply";
    if (row.durationMs != 0) {
        EXPECT_EQ((rig.clock.nowUs() - startUs) / 1000, row.durationMs);
    }

    // The drive's values, and each write acknowledged by its own echo.
    switch (row.op) {
        case LateOp::Reads:
            if (first == link::TxResult::Done) {
                EXPECT_EQ(firstValue, 1000);
            }
            if (second == link::TxResult::Done) {
                EXPECT_EQ(secondValue, 200);
            }
            break;
        case LateOp::Writes: {
            using Writes = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
            Writes expected;
            if (first == link::TxResult::Done) expected.emplace_back(0, 1234);
            if (second == link::TxResult::Done) expected.emplace_back(1, 321);
            EXPECT_EQ(acknowledged.writes, expected);
            if (second == link::TxResult::Done) {
                EXPECT_EQ(rig.drive.model().reg(1), 321);
            }
            break;
        }
        case LateOp::WriteAndRead:
            if (second == link::TxResult::Done) {
                EXPECT_EQ(secondValue, 1234);
            }
            break;
    }
    if (!row.done) {
        EXPECT_EQ(first, link::TxResult::GaveUp);
        EXPECT_TRUE(rig.app.link.LinkFaultCount != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LateByMoreAndLess, LateReplies, ::testing::ValuesIn(kLateRows),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" +
                                    lateOpName(info.param.op);
                         });

}  // namespace
}  // namespace veltrane::sim
