// A line that repeats our requests (a two-wire RS-485 adapter that hears itself), against
// the real link: what it learns, what it takes for an answer, what goes on the wire.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "link/frame_trace.h"
#include "sim/fault_names.h"
#include "support/rig.h"

namespace veltrane::sim::echo {
namespace {

using link::FailureReason;
using link::LineEcho;
using link::TxResult;

const link::Bytes kRead0 = link::fromHex("01 03 00 00 00 01 84 0A");
const link::Bytes kWrite32 = link::fromHex("01 06 00 20 00 10 89 CC");

enum class Op { Read, Write, Checked };

struct Row {
    const char* name;
    EchoConfig echo;
    Fault fault;
    LineEcho known;  // what the link knows of the line before the operation
    bool fast;
    bool readFirst;  // the command line's read before a first write
    Op op;
    TxResult result;  // WriteRegisterChecked: Done or GaveUp as well
    std::optional<FailureReason> reason;
    std::vector<link::Bytes> requests;  // as the drive received them
    LineEcho learnt;
};

constexpr EchoConfig kPlain{};
constexpr EchoConfig kEcho{true, 0};
constexpr EchoConfig kFlipFirst{true, 1};

std::vector<link::Bytes> times(int n, const link::Bytes& frame) {
    return std::vector<link::Bytes>(static_cast<std::size_t>(n), frame);
}

const Row kRows[] = {
    // A read learns the echo from its own request coming back whole, in either timing.
    {"EchoRead",
     kEcho,
     Fault::None,
     LineEcho::Unknown,
     false,
     false,
     Op::Read,
     TxResult::Done,
     {},
     {kRead0},
     LineEcho::Echoes},
    {"EchoReadFast",
     kEcho,
     Fault::None,
     LineEcho::Unknown,
     true,
     false,
     Op::Read,
     TxResult::Done,
     {},
     {kRead0},
     LineEcho::Echoes},
    {"PlainRead",
     kPlain,
     Fault::None,
     LineEcho::Unknown,
     false,
     false,
     Op::Read,
     TxResult::Done,
     {},
     {kRead0},
     LineEcho::Plain},
    {"PlainReadFast",
     kPlain,
     Fault::None,
     LineEcho::Unknown,
     true,
     false,
     Op::Read,
     TxResult::Done,
     {},
     {kRead0},
     LineEcho::Plain},

    // On a known echoing line a write is answered by the drive's copy after the echo.
    {"EchoWrite",
     kEcho,
     Fault::None,
     LineEcho::Echoes,
     false,
     false,
     Op::Write,
     TxResult::Done,
     {},
     {kWrite32},
     LineEcho::Echoes},
    {"EchoWriteFast",
     kEcho,
     Fault::None,
     LineEcho::Echoes,
     true,
     false,
     Op::Write,
     TxResult::Done,
     {},
     {kWrite32},
     LineEcho::Echoes},
    {"EchoChecked",
     kEcho,
     Fault::None,
     LineEcho::Echoes,
     false,
     false,
     Op::Checked,
     TxResult::Done,
     {},
     {kWrite32},
     LineEcho::Echoes},
    // Two copies of a write tell the echo too.
    {"EchoWriteUnknown",
     kEcho,
     Fault::None,
     LineEcho::Unknown,
     false,
     false,
     Op::Write,
     TxResult::Done,
     {},
     {kWrite32},
     LineEcho::Echoes},
    {"PlainWrite",
     kPlain,
     Fault::None,
     LineEcho::Plain,
     false,
     false,
     Op::Write,
     TxResult::Done,
     {},
     {kWrite32},
     LineEcho::Plain},

    // A silent drive behind an echoing line: the echo alone is no answer.
    {"EchoSilentRead", kEcho, Fault::Silent, LineEcho::Unknown, false, false, Op::Read,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kRead0), LineEcho::Echoes},
    {"EchoSilentWrite", kEcho, Fault::Silent, LineEcho::Echoes, false, false, Op::Write,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kWrite32), LineEcho::Echoes},
    {"EchoSilentWriteFast", kEcho, Fault::Silent, LineEcho::Echoes, true, false, Op::Write,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kWrite32), LineEcho::Echoes},
    {"EchoSilentChecked", kEcho, Fault::Silent, LineEcho::Echoes, false, false, Op::Checked,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(4, kWrite32), LineEcho::Echoes},
    // Not knowing the line, one copy of a write is trusted by nobody.
    {"EchoSilentWriteUnknown", kEcho, Fault::Silent, LineEcho::Unknown, false, false, Op::Write,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kWrite32), LineEcho::Unknown},
    {"PlainWriteUnknown", kPlain, Fault::None, LineEcho::Unknown, false, false, Op::Write,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kWrite32), LineEcho::Unknown},
    // ... so the command line reads one register first, and then the write is answered.
    {"PlainWriteReadFirst",
     kPlain,
     Fault::None,
     LineEcho::Unknown,
     false,
     true,
     Op::Write,
     TxResult::Done,
     {},
     {kRead0, kWrite32},
     LineEcho::Plain},
    {"EchoWriteReadFirst",
     kEcho,
     Fault::None,
     LineEcho::Unknown,
     false,
     true,
     Op::Write,
     TxResult::Done,
     {},
     {kRead0, kWrite32},
     LineEcho::Echoes},
    {"EchoSilentWriteReadFirst", kEcho, Fault::Silent, LineEcho::Unknown, false, true, Op::Write,
     TxResult::GaveUp, FailureReason::OwnEchoOnly, times(12, kRead0), LineEcho::Echoes},
    {"PlainCheckedReadFirst",
     kPlain,
     Fault::None,
     LineEcho::Unknown,
     false,
     true,
     Op::Checked,
     TxResult::Done,
     {},
     {kRead0, kWrite32},
     LineEcho::Plain},

    // A flipped bit in the echo: that attempt fails, the next one succeeds; what follows a
    // changed echo (here the drive's good copy of the write) is never taken.
    {"FlippedEchoRead",
     kFlipFirst,
     Fault::None,
     LineEcho::Echoes,
     false,
     false,
     Op::Read,
     TxResult::Done,
     {},
     times(2, kRead0),
     LineEcho::Echoes},
    {"FlippedEchoWrite",
     kFlipFirst,
     Fault::None,
     LineEcho::Echoes,
     false,
     false,
     Op::Write,
     TxResult::Done,
     {},
     times(2, kWrite32),
     LineEcho::Echoes},
    {"FlippedEchoWriteFast",
     kFlipFirst,
     Fault::None,
     LineEcho::Echoes,
     true,
     false,
     Op::Write,
     TxResult::Done,
     {},
     times(2, kWrite32),
     LineEcho::Echoes},
    // Not yet known, a changed echo ahead of the reply is a surplus; the next read learns.
    {"FlippedEchoFirstRead",
     kFlipFirst,
     Fault::None,
     LineEcho::Unknown,
     false,
     false,
     Op::Read,
     TxResult::Done,
     {},
     times(2, kRead0),
     LineEcho::Echoes},

    // The drive's faults stay what they are behind an echo.
    {"EchoCorruptCrc", kEcho, Fault::CorruptCrc, LineEcho::Echoes, false, false, Op::Read,
     TxResult::GaveUp, FailureReason::CrcFailed, times(12, kRead0), LineEcho::Echoes},
    {"EchoSurplusByte", kEcho, Fault::SurplusByte, LineEcho::Echoes, false, false, Op::Read,
     TxResult::GaveUp, FailureReason::SurplusBytes, times(12, kRead0), LineEcho::Echoes},
    {"EchoStandardReadReply", kEcho, Fault::StandardReadReply, LineEcho::Echoes, false, false,
     Op::Read, TxResult::GaveUp, FailureReason::ShortReply, times(12, kRead0), LineEcho::Echoes},
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class EchoLine : public ::testing::TestWithParam<Row> {};

TEST_P(EchoLine, TakesTheEchoOffAndOnlyTheDrivesReplyAnswers) {
    const Row& row = GetParam();
    testing::Rig rig;
    rig.drive.setEcho(row.echo);
    rig.drive.open(1, QStringLiteral("38400,n,8,2"));  // the echo counts from the opening
    FaultConfig fault;
    fault.fault = row.fault;
    rig.drive.setFault(fault);
    rig.link.lineOpened(row.known);
    rig.link.setFastTiming(row.fast);
    rig.link.setReadBeforeFirstWrite(row.readFirst);

    link::TxReply result;
    switch (row.op) {
        case Op::Read:
            result = rig.link.read(0);
            break;
        case Op::Write:
            result = rig.link.write(32, 16);
            break;
        case Op::Checked:
            result.result = rig.link.WriteRegisterChecked(1, 32, 16);
            break;
    }

    EXPECT_EQ(result.result, row.result);
    EXPECT_EQ(rig.drive.requests(), row.requests) << "requests exactly as designed";
    EXPECT_EQ(rig.link.lineEcho(), row.learnt);
    const auto& failure = rig.link.lastFailure();
    ASSERT_EQ(failure.has_value(), row.reason.has_value());
    if (failure) {
        EXPECT_EQ(failure->reason, *row.reason);
        EXPECT_EQ(failure->request, row.requests.back());
    }
    if (result == TxResult::Done && row.op == Op::Read) {
        EXPECT_EQ(result.word(), 1000);
    }
    if (result == TxResult::Done && row.op != Op::Read) {
        EXPECT_EQ(rig.drive.model().reg(32), 16);
        EXPECT_EQ(rig.app.link.ReplyBuffer, kWrite32) << "the drive's copy, not the echo";
    }
    EXPECT_TRUE(rig.messages.texts().empty() || row.fault == Fault::CorruptCrc ||
                row.op == Op::Checked);
}

INSTANTIATE_TEST_SUITE_P(Lines, EchoLine, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The waits count the echoed bytes too: a prompt read at the drive's timing takes 16 ms to
// send, (8 + 8) x 10 / 38 + 50 = 54 ms of pre-wait, a 51 ms poll and a 55 ms post-wait
// behind an echo, against 53 + 51 + 53 on a plain line.
TEST(EchoLineTiming, WaitsAllowForTheEchoAndStayAsDesignedOnAPlainLine) {
    for (const bool echoes : {false, true}) {
        testing::Rig rig;
        rig.drive.setEcho(EchoConfig{echoes, 0});
        rig.drive.open(1, QStringLiteral("38400,n,8,2"));
        rig.link.lineOpened(echoes ? LineEcho::Echoes : LineEcho::Plain);
        const std::uint64_t start = rig.clock.nowUs();
        ASSERT_EQ(rig.link.read(0), TxResult::Done);
        EXPECT_EQ((rig.clock.nowUs() - start) / 1000, echoes ? 16U + 55 + 51 + 55 : 173U)
            << (echoes ? "echo" : "plain");
    }
}

// Once a read has shown a plain line, a drive's copy of a write is its answer.
TEST(EchoLineLearning, APlainLineIsNeverTakenForAnEchoingOne) {
    testing::Rig rig;
    rig.link.lineOpened(LineEcho::Unknown);
    ASSERT_EQ(rig.link.read(0), TxResult::Done);
    EXPECT_EQ(rig.link.lineEcho(), LineEcho::Plain);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.link.write(32, 16), TxResult::Done);
    EXPECT_EQ(rig.link.lineEcho(), LineEcho::Plain);
    EXPECT_EQ(rig.drive.requests().size(), 4U);
    // Reopening forgets it: the next adapter may hear itself.
    rig.link.lineOpened();
    EXPECT_EQ(rig.link.lineEcho(), LineEcho::Unknown);
}

// The trace shows the echo as its own line and says once what the line does.
TEST(EchoLineTrace, NamesTheEchoAndTheLine) {
    testing::Rig rig;
    rig.drive.setEcho(kEcho);
    rig.drive.open(1, QStringLiteral("38400,n,8,2"));
    rig.link.lineOpened();
    std::vector<std::string> lines;
    link::FrameTrace trace([&](const std::string& line) { lines.push_back(line); });
    rig.link.setTrace(&trace);
    std::vector<link::LineEcho> heard;
    rig.link.setLineListener([&](link::LineEcho echo) { heard.push_back(echo); });
    ASSERT_EQ(rig.link.read(0), TxResult::Done);
    ASSERT_EQ(rig.link.read(1), TxResult::Done);
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0].substr(11), "TX 01 03 00 00 00 01 84 0A");
    EXPECT_EQ(lines[1].substr(11), "EC 01 03 00 00 00 01 84 0A");
    EXPECT_EQ(lines[2].substr(11), "RX 01 03 00 02 03 E8 E4 B4");
    EXPECT_EQ(lines[3].substr(11),
              "-- the line repeats our requests: a two-wire RS-485 adapter; its echo is taken "
              "off the input");
    EXPECT_EQ(lines[5].substr(11, 2), "EC");
    EXPECT_EQ(heard, std::vector<link::LineEcho>{link::LineEcho::Echoes}) << "said once";
}

}  // namespace
}  // namespace veltrane::sim::echo
