/*
 * Checks the text a frame trace produces for requests and replies, and that tracing leaves the
 * link's behaviour alone. Most tests script replies on a virtual clock, attach the trace with
 * setTrace before the first request, and compare the collected lines exactly, so the times are
 * sums of the link's waits. The last two use a trace file instead and need no link.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/drive_link.h"
#include "link/frame_trace.h"
#include "support/scripted_link.h"

namespace veltrane::link {
namespace {


// A link on the virtual clock with a trace that keeps its lines.
struct TracedLink : testing::ScriptedLink {
    std::vector<std::string> lines;
    // The callback holds this object's address, so a copied or moved TracedLink would still write
    // into the old object's lines. Declared after lines, the trace is also destroyed before them.
    FrameTrace trace{[this](const std::string& line) { lines.push_back(line); }};
};

TEST(FrameTrace, AGoodExchangeIsOneLineEachWayWithTheTimeFromTheFirstFrame) {
    TracedLink t;
    t.link.setTrace(&t.trace);
    t.port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 3000});
    ASSERT_EQ(t.link.read(0), TxResult::Done);
    t.port.script.push_back({fromHex("01 06 00 02 00 00 28 0A"), 3000});
    // Worked out: 69 + 51 + 53 = 173 for the second request, and 173 + 69 = 242 for its reply.
    ASSERT_EQ(t.link.write(2, 0), TxResult::Done);
    // The reply is taken after 8 x WaitMs(1) and the pre-wait: 16 + 53 ms; the next request
    // follows the poll wait after the reading (51) and the post-wait (53).
    EXPECT_EQ(t.lines, (std::vector<std::string>{
                           "     0.000 TX 01 03 00 00 00 01 84 0A",
                           "    69.000 RX 01 03 00 02 03 E8 E4 B4",
                           "   173.000 TX 01 06 00 02 00 00 28 0A",
                           "   242.000 RX 01 06 00 02 00 00 28 0A",
                       }));
}

// Runs the same faulty exchange with and without a trace and compares requests, clock and
// messages. The script covers two failing attempts; the third request has no entry left and is the
// one that succeeds.
TEST(FrameTrace, ATraceChangesNothingOnTheWireOrInTheTiming) {
    TracedLink plain;
    TracedLink traced;
    traced.link.setTrace(&traced.trace);
    for (TracedLink* t : {&plain, &traced}) {
        t->port.script.push_back({fromHex("01 03 00 02 03 E8 B4 E4"), 3000});  // CRC failed
        t->port.script.push_back({{}, 0});                                     // silent
        EXPECT_EQ(t->link.read(0), TxResult::Done);
    }
    ASSERT_EQ(plain.port.requests.size(), 3U);
    ASSERT_EQ(traced.port.requests.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(traced.port.requests[i].timeUs, plain.port.requests[i].timeUs);
        EXPECT_EQ(traced.port.requests[i].bytes, plain.port.requests[i].bytes);
    }
    EXPECT_EQ(traced.clock.nowUs(), plain.clock.nowUs());
    EXPECT_EQ(traced.messages.texts(), plain.messages.texts());
    // Three attempts with two lines each: the silent one also gets an RX line, for its time-out.
    EXPECT_EQ(traced.lines.size(), 6U);
    EXPECT_TRUE(plain.lines.empty());
}

struct FailedReply {
    const char* name;
    const char* reply;  // empty: the drive stays silent
    const char* line;   // the RX line after the request's
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailedReply. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedReply& c, std::ostream* os) {
    *os << c.name;
}

class FailedReplyTrace : public ::testing::TestWithParam<FailedReply> {};

TEST_P(FailedReplyTrace, TheReplyLineNamesWhyItFailed) {
    const FailedReply& c = GetParam();
    TracedLink t;
    t.link.setTrace(&t.trace);
    const std::string hex = c.reply;
    t.port.script.push_back({fromHex(hex), hex.empty() ? 0U : 3000U});
    // The last argument allows a single attempt; a repeat would add lines after the two expected.
    t.link.read(0, 1, 1);
    ASSERT_EQ(t.lines.size(), 2U);
    EXPECT_EQ(t.lines[0], "     0.000 TX 01 03 00 00 00 01 84 0A");
    // A time-out is logged at 69 + 11 x 51 = 630 ms, also when 7 of 8 bytes came, since the link
    // waits on for the missing one. OtherDevice keeps the CRC bytes of device 01's reply, yet the
    // line must name the device, not the CRC.
    EXPECT_EQ(t.lines[1], c.line);
}

// Times: the reply is looked at after 16 + 53 ms; a silent drive is given 11 poll waits more.
INSTANTIATE_TEST_SUITE_P(
    Replies, FailedReplyTrace,
    ::testing::Values(
        FailedReply{"SwappedCrc", "01 03 00 02 03 E8 B4 E4",
                    "    69.000 RX 01 03 00 02 03 E8 B4 E4  ! CRC failed, expected E4 B4"},
        FailedReply{"OtherDevice", "02 03 00 02 03 E8 E4 B4",
                    "    69.000 RX 02 03 00 02 03 E8 E4 B4  ! wrong device or function"},
        FailedReply{"WrongCount", "01 03 00 04 03 E8 04 B5",
                    "    69.000 RX 01 03 00 04 03 E8 04 B5  ! byte count mismatch"},
        FailedReply{"Silent", "", "   630.000 RX  ! time-out, 0 of 8 bytes arrived"},
        FailedReply{"StandardModbus", "01 03 02 03 E8 B8 FA",
                    "   630.000 RX  ! time-out, 7 of 8 bytes arrived"},
        FailedReply{"Surplus", "01 03 00 02 03 E8 E4 B4 00",
                    "    69.000 RX  ! surplus, 9 bytes waiting for 8, not read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTrace, AnEchoMismatchOfAWriteIsNamed) {
    TracedLink t;
    t.link.setTrace(&t.trace);
    // The echo carries value 2 instead of 1 with a CRC that matches its own bytes, so only the
    // comparison with the request can reject it.
    t.port.script.push_back({fromHex("01 06 00 0C 00 02 C8 08"), 3000});
    t.link.write(12, 1, 1);
    ASSERT_EQ(t.lines.size(), 2U);
    EXPECT_EQ(t.lines[0], "     0.000 TX 01 06 00 0C 00 01 88 09");
    EXPECT_EQ(t.lines[1], "    69.000 RX 01 06 00 0C 00 02 C8 08  ! echo mismatch");
}

TEST(FrameTrace, AFileTraceHasAHeaderAndEveryLineOnDisk) {
    // Declared first, so the trace and the reading file are closed before the folder is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QString error;
    auto trace = FrameTrace::openFile(path, error);
    ASSERT_TRUE(trace) << error.toStdString();
    trace->request(1000, fromHex("01 03 00 00 00 01 84 0A"));
    // Times are in microseconds and count from the first frame: 5250 - 1000 = 4250, written as
    // 4.250 ms.
    trace->reply(5250, fromHex("01 03 00 02 03 E8 E4 B4"));
    // Flushed line by line: readable while the trace is still open.
    // A text file of the system: CRLF line ends on Windows, read back as LF.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Header, two frames and the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("# Veltrane frame trace, started ")));
    EXPECT_EQ(lines[1], QStringLiteral("     0.000 TX 01 03 00 00 00 01 84 0A"));
    EXPECT_EQ(lines[2], QStringLiteral("     4.250 RX 01 03 00 02 03 E8 E4 B4"));
    EXPECT_EQ(lines[3], QString());
}

TEST(FrameTrace, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
    QTemporaryDir dir;
    QString error;
    // The folder "missing" is never created, so opening fails and the reason must arrive through
    // error.
    const QString path = dir.filePath(QStringLiteral("missing/trace.txt"));
    EXPECT_FALSE(FrameTrace::openFile(path, error));
    EXPECT_EQ(
        error,
        QStringLiteral("Cannot write the trace file %1: No such file or directory").arg(path));
}

}  // namespace
}  // namespace veltrane::link
