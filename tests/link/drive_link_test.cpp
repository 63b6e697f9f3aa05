/*
 * Drives DriveLink over a scripted port and a virtual clock, so that waits, retries and timeouts
 * can be checked to the millisecond. A test queues replies, starts a transaction and then looks at
 * the requests sent, the shared link state, the messages and the lamp. The clock runs callbacks
 * inside the link's waits, which lets the later tests try to start a second transaction in the
 * middle of the first. Work held back meanwhile runs when the test calls runPosted, which stands
 * for the event loop.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/drive_link.h"
#include "support/scripted_link.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::link {
namespace {

using testing::ScriptedPort;
using ui::Message;
using ui::MessageButtons;

// Takes the port, clock, link, state, messages and lamp from ScriptedLink, so each test starts
// with a fresh set. A queued reply is its bytes and a delay in microseconds, and empty bytes mean
// silence.
class DriveLinkTest : public ::testing::Test, protected testing::ScriptedLink {
protected:
    std::uint64_t elapsedMsSince(std::uint64_t startUs) const {
        return (clock.nowUs() - startUs) / 1000;
    }
};

// --- Waits -------------------------------------------------------------------------------

TEST_F(DriveLinkTest, WaitReturnsAtTheFirstTickMoreThanTheWaitAfterItsStart) {
    // Steps of one millisecond make the tick counts exact: WaitMs(n) takes n + 1 ticks, so 1 gives
    // 2 and 52 gives 53. The timing sums further down rest on this.
    clock.setMaxStepMs(1);
    const auto startTick = clock.tickCount();
    link.WaitMs(1);
    EXPECT_EQ(clock.tickCount() - startTick, 2U);  // one tick is not "more than 1 ms"
    EXPECT_EQ(clock.processEventsCalls(), 2U);
    link.WaitMs(52);
    EXPECT_EQ(clock.tickCount() - startTick, 2U + 53U);
}

TEST(WaitMs, WaitsTheFullTimeAcrossTheTickWrapAround) {
    // The counter starts 16 ticks before it wraps. The wait of 100 ends 101 ticks later, at 85, so
    // comparing plain tick values instead of their difference would get the end wrong.
    testing::ScriptedLink t{0xFFFFFFF0U};
    t.clock.setMaxStepMs(3);
    t.link.WaitMs(100);
    EXPECT_EQ(t.clock.nowUs() / 1000, 101U);
    EXPECT_LT(t.clock.tickCount(), 0x100U);  // the counter did wrap
}

TEST_F(DriveLinkTest, WaitProcessesWindowEventsAndANegativeWaitReturnsAtOnce) {
    int events = 0;
    clock.everyEvents([&] { ++events; });
    // A wait below zero has to return before it handles events, or a callback could run where no
    // waiting was asked for.
    link.WaitMs(-5);
    EXPECT_EQ(events, 0);
    link.WaitMs(10);
    EXPECT_GT(events, 0);
}

// The reply wait is length * 10 / BaudKilo + 50 and the poll wait length / BaudKilo + 50, with
// fractions dropped: 80 / 38 is 2, so 52, and 8 / 38 is 0, so 50.
TEST_F(DriveLinkTest, WaitFormulasUseSixteenBitIntegerDivision) {
    link.SendRequest(1, 3, 0, 1);
    EXPECT_EQ(link.replyWaitMs(), 52);  // 80 / 38 + 50
    EXPECT_EQ(link.pollWaitMs(), 50);   // 8 / 38 + 50
    link.SendRequest(1, 3, 5, 200);
    EXPECT_EQ(link.replyWaitMs(), 156);  // 4060 / 38 + 50
    EXPECT_EQ(link.pollWaitMs(), 60);    // 406 / 38 + 50
    // No request is sent between this line and the next check, so the wait is worked out from the
    // current rate when asked: 4060 / 9 = 451, plus 50.
    state.BaudKilo = 9;
    EXPECT_EQ(link.replyWaitMs(), 501);
    link.SendRequest(1, 6, 0, 1);
    EXPECT_EQ(link.replyWaitMs(), 58);
    EXPECT_EQ(link.pollWaitMs(), 50);
}

// --- One transaction ---------------------------------------------------------------------

TEST_F(DriveLinkTest, SendsTheRequestByteByByteWithAWaitAfterEach) {
    clock.setMaxStepMs(1);
    const auto start = clock.nowUs();
    ASSERT_TRUE(link.SendRequest(1, 3, 0, 1));
    ASSERT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(toHex(port.requests[0].bytes), "01 03 00 00 00 01 84 0A");
    // The last byte went out after seven WaitMs(1), each of at least two ticks.
    EXPECT_EQ((port.requests[0].timeUs - start) / 1000, 14U);
    // The eighth wait comes after the last byte and adds two more milliseconds. A request's own
    // time is that of its last byte, which later sums count from.
    EXPECT_EQ(elapsedMsSince(start), 16U);
    EXPECT_EQ(state.LinkFaultCount, 0);
}

TEST_F(DriveLinkTest, AHealthyReadTakesTheWaitsOfTheFormulas) {
    // The reply is ready after 3 ms, long before the pre-wait ends, so the first look at the port
    // finds it complete and one poll wait is enough.
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 3000});
    const auto start = clock.nowUs();
    const TxReply reply = link.read(0);
    EXPECT_EQ(reply, TxResult::Done);
    EXPECT_EQ(state.LinkFaultCount, 0);
    EXPECT_EQ(reply.word(), 1000);
    // A good read also stores its words in the shared state as signed floats, besides returning
    // them in the reply.
    EXPECT_EQ(state.ReadValues, std::vector<float>{1000.0F});
    // 8 x WaitMs(1) = 16, pre-wait 53, the poll wait after reading 51, post-wait 53.
    EXPECT_EQ(elapsedMsSince(start), 16U + 53U + 51U + 53U);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DriveLinkTest, ADriveThatNeverAnswersTimesOutAfterElevenPolls) {
    port.script.push_back({{}, 0});
    ASSERT_TRUE(link.SendRequest(1, 3, 0, 1));
    const auto start = clock.nowUs();
    // Called directly, without the pre-wait and post-wait that read() adds, so the elapsed time is
    // the polling alone: 11 * 51 = 561 ms. The fault count of 12 is how a timeout shows in the
    // state.
    link.ReceiveReply(1, 3);
    EXPECT_EQ(state.LinkFaultCount, 12);
    EXPECT_EQ(elapsedMsSince(start), 11U * 51U);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DriveLinkTest, AReplyStillArrivingAtTheFirstPollIsASuccessOnceComplete) {
    // Complete only after the pre-wait and one poll wait.
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 100000});
    // The reply is complete at 100 ms. The pre-wait ends 2 + 53 = 55 ms after the last byte and
    // the next look comes 51 ms later, at 106 ms, so the second look finds it.
    EXPECT_EQ(link.read(0), TxResult::Done);
    EXPECT_EQ(port.requests.size(), 1U);  // not repeated
    EXPECT_EQ(state.LinkFaultCount, 0);
    EXPECT_EQ(state.ReadValues, std::vector<float>{1000.0F});
}

TEST_F(DriveLinkTest, ASurplusByteFailsAtOnceWithoutReadingAndIsDiscardedNextTime) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4 00"), 1000});
    // A marker value: if ReceiveReply took anything from the port, AA would be gone.
    state.ReplyBuffer = fromHex("AA");
    ASSERT_TRUE(link.SendRequest(1, 3, 0, 1));
    link.WaitMs(link.replyWaitMs());
    link.ReceiveReply(1, 3);
    // One fault and not 12: nine bytes where eight are expected can't become right by waiting, so
    // polling stops at once.
    EXPECT_EQ(state.LinkFaultCount, 1);
    EXPECT_EQ(toHex(state.ReplyBuffer), "AA");
    EXPECT_EQ(port.bytesWaiting(), 9);
    // Bytes left in the port would otherwise be taken for the start of this reply. No reply is
    // queued for it, and ScriptedPort then answers by itself with one that fits.
    EXPECT_EQ(link.read(0), TxResult::Done);  // the next request discards the surplus
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DriveLinkTest, ATransactionReturnsWhatItReadAndTheRecordKeepsTheLastGoodRead) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 1000});
    const TxReply read = link.read(0);
    EXPECT_EQ(read.result, TxResult::Done);
    EXPECT_EQ(read.words, std::vector<std::uint16_t>{1000});
    // A reply the check turns down gives nothing, and the record keeps the values before it.
    port.script.push_back({fromHex("01 03 00 02 03 E8 B4 E4"), 1000});
    // The last argument is the number of attempts. With 1 the rejected reply isn't followed by a
    // second request, whose good answer would hide the result.
    const TxReply rejected = link.read(0, 1, 1);
    EXPECT_EQ(rejected.result, TxResult::GaveUp);
    EXPECT_TRUE(rejected.words.empty());
    EXPECT_EQ(state.ReadValues, std::vector<float>{1000.0F});
}

TEST_F(DriveLinkTest, ARequestThatCannotBeEncodedLeavesTheRecordAsItWas) {
    // Marker values that no real request leaves behind. 70000 doesn't fit in 16 bits, so the
    // request has to be refused before the state is touched.
    state.ExpectedReplyLength = -7;
    state.LastRequestValue = 3.0F;
    EXPECT_FALSE(link.SendRequest(1, 6, 0, 70000.0F));
    EXPECT_EQ(state.ExpectedReplyLength, -7);
    EXPECT_EQ(state.LastRequestValue, 3.0F);
    EXPECT_TRUE(port.requests.empty());
}

struct FailureCase {
    const char* name;
    const char* reply;
    const char* message;  // empty: counted silently
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name << ": " << c.reply;
}

// Joins the link fixture with a row parameter, so that each row runs against a fresh link.
class FailedCheckTest : public DriveLinkTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCheckTest, CountsTheFailureAndShowsItsMessageOnEveryAttempt) {
    const FailureCase& c = GetParam();
    // One bad reply for each of the three attempts. With fewer queued, the port would answer the
    // next attempt correctly and the read would succeed.
    for (int i = 0; i < 3; ++i) port.script.push_back({fromHex(c.reply), 1000});
    EXPECT_EQ(link.read(0, 1, 3), TxResult::GaveUp);
    EXPECT_EQ(port.requests.size(), 3U);
    // Still 1 after three rejections, so the count starts again with each attempt and is no total
    // over the retries.
    EXPECT_EQ(state.LinkFaultCount, 1);
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(messages.shown.empty());
    } else {
        ASSERT_EQ(messages.shown.size(), 3U);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, "Com Error!");
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FailedCheckTest,
    ::testing::Values(FailureCase{"OtherDevice", "02 03 00 02 03 E8 E4 B4",
                                  "Receive Device Num failed!"},
                      FailureCase{"SwappedCrc", "01 03 00 02 03 E8 B4 E4", "CRC failed!"},
                      FailureCase{"WrongCount", "01 03 00 04 03 E8 04 B5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What the link tells its listener, without the windows' words: each rejected reply with its
// reason, the attempts of a checked write, and giving up once.
struct ToldListener final : LinkListener {
    void writeBusy(bool busy) override { told.push_back(busy ? "busy" : "idle"); }
    void unknownFunction() override { told.push_back("unknown function"); }
    void replyRejected(FailureReason reason) override {
        // Building a string from a null pointer is undefined, so a reason may come here only if
        // its row has a verdict name.
        told.push_back(failureRow(reason).checkVerdict);
    }
    void gaveUp() override { told.push_back("gave up"); }
    std::vector<std::string> told;
};

// The link gets its listener on construction, so this test builds its own set instead of using the
// fixture, and has to set the rate and open the line itself.
TEST(LinkListener, IsToldEveryRejectedReplyEveryAttemptAndTheGivingUpOnce) {
    LinkState state;
    VirtualClock clock{5000};
    ScriptedPort port{clock};
    ToldListener listener;
    DriveLink link{state, port, clock, listener};
    state.BaudKilo = 38;
    link.lineOpened(LineEcho::Plain);
    port.script.push_back({fromHex("01 06 00 02 00 01 CA E9"), 1000});  // CRC swapped
    port.script.push_back({fromHex("01 06 00 02 00 07 69 C8"), 1000});  // another value
    port.script.push_back({fromHex("02 06 00 02 00 01 E9 F9"), 1000});  // another device
    port.script.push_back({{}, 0});                                     // silence
    EXPECT_EQ(link.WriteRegisterChecked(1, 2, 1), TxResult::GaveUp);
    // Three attempts are rejected with a reason. The fourth meets silence, which isn't reported as
    // a rejection, so "gave up" follows its "busy" directly. No "idle" comes after giving up.
    EXPECT_EQ(listener.told,
              (std::vector<std::string>{"busy", "CRC failed", "busy", "echo mismatch", "busy",
                                        "wrong device or function", "busy", "gave up"}));
    EXPECT_TRUE(state.CommFault);
    // The next write that is acknowledged ends its busy time.
    listener.told.clear();
    EXPECT_EQ(link.WriteRegisterChecked(1, 2, 1), TxResult::Done);
    EXPECT_EQ(listener.told, (std::vector<std::string>{"busy", "idle"}));
}

TEST_F(DriveLinkTest, AStandardModbusReplyNeverCompletesAndTimesOut) {
    // One-byte count: 7 bytes where the drive sends 8.
    port.script.push_back({fromHex("01 03 02 03 E8 B8 FA"), 1000});
    ASSERT_TRUE(link.SendRequest(1, 3, 0, 1));
    link.WaitMs(link.replyWaitMs());
    link.ReceiveReply(1, 3);
    // Seven bytes never reach the expected eight, so the frame isn't even checked and ends as
    // silence does, with a count of 12 and no message.
    EXPECT_EQ(state.LinkFaultCount, 12);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DriveLinkTest, AnUnknownFunctionSaysPcErrorAndStillSends) {
    // The message is a warning and not a refusal: the call still returns true and the frame goes
    // out.
    EXPECT_TRUE(link.SendRequest(1, 4, 0, 1));
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].text, "PC Error!");
    EXPECT_EQ(messages.shown[0].title, "Com Error!");
    EXPECT_EQ(port.requests.size(), 1U);
}

// --- WriteRegisterChecked ----------------------------------------------------------------

TEST_F(DriveLinkTest, CheckedWriteGivesUpAfterFourAttemptsWithOneMessage) {
    // Four silent answers use up the first try and its three repeats. A fifth request would be
    // answered and the write would succeed.
    for (int i = 0; i < 4; ++i) port.script.push_back({{}, 0});
    link.WriteRegisterChecked(1, 32, 16);
    EXPECT_EQ(port.requests.size(), 4U);
    EXPECT_EQ(toHex(port.requests[0].bytes), "01 06 00 20 00 10 89 CC");
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].text, "Please check connection and restart!");
    EXPECT_EQ(messages.shown[0].title, "Com Error!");
    EXPECT_TRUE(state.CommFault);
    // The lamp isn't set back to idle after giving up, so it goes on showing busy beside the fault
    // flag.
    EXPECT_EQ(lamp.current(), ui::kLampBusy);
}

TEST_F(DriveLinkTest, CheckedWriteSucceedingAtTheThirdAttemptLeavesTheIdleLamp) {
    port.script.push_back({{}, 0});
    // The echo carries 0x11, which is 17 where 16 was written. That is a mismatch counted without
    // a message, and the third attempt gets the port's own good answer.
    port.script.push_back({fromHex("01 06 00 20 00 11 48 0C"), 1000});  // echo of another value
    link.WriteRegisterChecked(1, 32, 16);
    EXPECT_EQ(port.requests.size(), 3U);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(state.CommFault);
    // The lamp is set to busy at each attempt and to idle once, after the acknowledged one.
    EXPECT_EQ(lamp.pictures,
              (std::vector<QString>{ui::kLampBusy, ui::kLampBusy, ui::kLampBusy, ui::kLampIdle}));
}

// --- A port that is not open, a value that cannot be sent ---------------------------------

TEST_F(DriveLinkTest, AClosedPortFailsAtOnceWithoutWritingOrWaiting) {
    port.close();
    const auto start = clock.nowUs();
    EXPECT_FALSE(link.SendRequest(1, 3, 0, 1));
    // The same count as after a timeout, but reached without polling: the clock check below shows
    // that no wait was run.
    EXPECT_EQ(state.LinkFaultCount, 12);
    EXPECT_EQ(link.read(0), TxResult::GaveUp);
    EXPECT_EQ(link.write(0, 5), TxResult::GaveUp);
    EXPECT_TRUE(port.requests.empty());
    EXPECT_EQ(clock.nowUs(), start);
    // The checked write is the one that raises the fault flag and the message. The plain read and
    // write before it gave up without that text, hence the count of 1.
    link.WriteRegisterChecked(1, 0, 5);
    EXPECT_TRUE(state.CommFault);
    EXPECT_EQ(messages.count("Please check connection and restart!"), 1);
}

TEST_F(DriveLinkTest, AValueTheFrameCannotCarryIsNeverSent) {
    EXPECT_EQ(link.write(0, 70000.0F), TxResult::GaveUp);
    EXPECT_EQ(link.write(0, -1.0F), TxResult::GaveUp);
    // Gives up like a lost connection but leaves the flag and the message alone, because the value
    // and not the line is at fault.
    EXPECT_EQ(link.WriteRegisterChecked(1, 0, 70000.0F), TxResult::GaveUp);
    EXPECT_TRUE(port.requests.empty());
    EXPECT_TRUE(messages.shown.empty());  // not a connection problem
    EXPECT_FALSE(state.CommFault);
}

TEST_F(DriveLinkTest, APortThatVanishesDuringTheWaitEndsTheTransaction) {
    port.script.push_back({{}, 0});
    // Sending takes 16 ms and the pre-wait lasts until 69 ms, so the port closes at 30 ms in the
    // middle of it. The loss must not lead to a second request.
    clock.at(clock.nowUs() + 30000, [&] { port.close(); });
    EXPECT_EQ(link.read(0), TxResult::GaveUp);
    EXPECT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(state.LinkFaultCount, 12);
}

// --- One transaction on the wire at a time -----------------------------------------------

// Asserts that no request starts while another transaction is between its request and the
// end of its post-wait.
class WireWatch {
public:
    // Keeps a reference, so the link has to outlive the watch.
    explicit WireWatch(DriveLink& link) : m_link(link) {}
    std::vector<TxResult> results;

    void tryToStart(float reg) { results.push_back(m_link.read(reg)); }

private:
    DriveLink& m_link;
};

TEST_F(DriveLinkTest, ATransactionStartedFromInsideAWaitIsRefusedAndSendsNothing) {
    WireWatch watch(link);
    int attempts = 0;
    // The callback runs in the waits of the read below. The limit of 50 keeps the test finite if a
    // nested read were let through, as its own waits would call back here again.
    clock.everyEvents([&] {
        if (attempts++ < 50) watch.tryToStart(99);
    });
    EXPECT_EQ(link.read(0), TxResult::Done);
    // Removes the callback before the results are read, so that later waits can't add to them.
    clock.clearEvents();
    ASSERT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(toHex(port.requests[0].bytes), "01 03 00 00 00 01 84 0A");
    ASSERT_FALSE(watch.results.empty());
    for (TxResult r : watch.results) EXPECT_EQ(r, TxResult::Refused);
    // Raw primitives are refused too.
    clock.everyEvents([&] {
        EXPECT_FALSE(link.SendRequest(1, 6, 2, 0));
        EXPECT_EQ(link.WriteRegisterChecked(1, 2, 0), TxResult::Refused);
    });
    // No transaction is open here, just a bare wait, and that alone makes the link refuse requests
    // from its events. SendRequest reports the refusal as false, WriteRegisterChecked as Refused.
    link.WaitMs(5);
    EXPECT_EQ(port.requests.size(), 1U);
}

TEST_F(DriveLinkTest, AnEventInsideTheWaitCannotTakeTheReplyOfTheWaitingTransaction) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 1000});
    // The nested call names the same device and function as the waiting read, so if it were let in
    // it would empty the port and the read would find nothing.
    clock.everyEvents([&] { link.ReceiveReply(1, 3); });
    const TxReply reply = link.read(0);
    EXPECT_EQ(reply, TxResult::Done);
    EXPECT_EQ(reply.word(), 1000);
}

TEST_F(DriveLinkTest, AnEventFiredWhileAMessageOfTheLinkIsUpCannotSend) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 B4 E4"), 1000});  // CRC failed
    // Runs while the message is up, after the reply has been rejected but before read() returns,
    // so the transaction still counts as in progress.
    messages.onShow = [&](const Message&) { EXPECT_EQ(link.read(7), TxResult::Refused); };
    link.read(0, 1, 1);
    EXPECT_EQ(port.requests.size(), 1U);
    EXPECT_EQ(messages.count("CRC failed!"), 1);
}

TEST_F(DriveLinkTest, HeldBackEventsRunInOrderOnceTheLinkIsIdle) {
    port.script.push_back({fromHex("01 03 00 02 03 E8 E4 B4"), 1000});
    auto owner = std::make_shared<int>(0);
    std::vector<std::uint64_t> startedAt;
    bool queued = false;
    clock.everyEvents([&] {
        // The callback fires at many points of the waits. Without the flag the two actions would
        // be queued again each time.
        if (queued) return;
        queued = true;
        EXPECT_TRUE(link.isBusy());
        link.whenIdle(owner, [&] {
            startedAt.push_back(clock.nowUs());
            EXPECT_EQ(link.read(1), TxResult::Done);
        });
        link.whenIdle(owner, [&] { EXPECT_EQ(link.write(2, 0), TxResult::Done); });
    });
    const TxReply reply = link.read(0);
    EXPECT_EQ(reply, TxResult::Done);
    clock.clearEvents();
    // The caller takes its reply before anything held back touches the link.
    EXPECT_EQ(reply.word(), 1000);
    EXPECT_EQ(port.requests.size(), 1U);
    // The held actions run here one after the other, each with a full transaction, in the order
    // they were queued.
    clock.runPosted();
    ASSERT_EQ(port.requests.size(), 3U);
    // Eleven characters are the first four bytes in hex: address, function and register. That is
    // enough to tell the requests apart.
    EXPECT_EQ(toHex(port.requests[1].bytes).substr(0, 11), "01 03 00 01");
    EXPECT_EQ(toHex(port.requests[2].bytes).substr(0, 11), "01 06 00 02");
    ASSERT_EQ(startedAt.size(), 1U);
    // The held-back read starts only after the first read's last byte wait, pre-wait, poll
    // wait and post-wait: 2 + 53 + 51 + 53 ms after its request.
    EXPECT_GE(startedAt[0] - port.requests[0].timeUs, (2U + 53U + 51U + 53U) * 1000U);
    EXPECT_FALSE(link.isBusy());
}

TEST_F(DriveLinkTest, ASequenceKeepsTheLinkBusyBetweenItsTransactions) {
    auto owner = std::make_shared<int>(0);
    bool ran = false;
    {
        // Holds the link from here to the end of the block. Transactions of the code inside go
        // through, while actions given to whenIdle wait even in the gap between two of them.
        DriveLink::Sequence sequence(link);
        EXPECT_EQ(link.read(0), TxResult::Done);  // its own transactions go through
        EXPECT_TRUE(link.isBusy());
        link.whenIdle(owner, [&] { ran = true; });
        EXPECT_EQ(link.write(2, 1), TxResult::Done);
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(ran);  // from the event loop, once the code that ended it has returned
    clock.runPosted();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(link.isBusy());
}

TEST_F(DriveLinkTest, AHeldBackEventWhoseOwnerIsGoneIsDropped) {
    bool ran = false;
    {
        DriveLink::Sequence sequence(link);
        // Declared after the sequence, so it is destroyed before it. When the sequence ends and
        // the held action comes due, its owner is already gone.
        auto owner = std::make_shared<int>(0);
        link.whenIdle(owner, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
    clock.runPosted();
    EXPECT_FALSE(ran);
    auto owner = std::make_shared<int>(0);
    link.whenIdle(owner, [&] { ran = true; });  // idle: runs at once
    EXPECT_TRUE(ran);
}

// A command's boxes outside its sequences use no line: a background poll held while its
// sequence ran goes once that sequence ends, ahead of the user action held meanwhile, which
// waits for the command's end.
TEST_F(DriveLinkTest, APollGoesInsideACommandOutsideItsSequencesAndUserActionsWaitForItsEnd) {
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> ran;
    {
        // A command makes the link busy for user actions but, unlike a sequence, leaves it open to
        // polls.
        DriveLink::Command command(link);
        EXPECT_TRUE(link.isBusy());
        EXPECT_TRUE(link.mayPoll()) << "a question before its sequence";
        {
            DriveLink::Sequence sequence(link);
            EXPECT_FALSE(link.mayPoll());
            // The user action is queued before the poll, so the order "poll", "user" at the end
            // can't come from the order of queueing.
            link.whenIdle(owner, [&] { ran.push_back("user"); });
            link.whenMayPoll(owner, [&] {
                ran.push_back("poll");
                EXPECT_EQ(link.read(1), TxResult::Done);
            });
            EXPECT_EQ(link.read(0), TxResult::Done);
        }
        EXPECT_TRUE(ran.empty()) << "from the event loop";
        // The closing message's event loop.
        clock.runPosted();
        // The sequence is over but the command isn't, so this turn of the event loop lets the poll
        // through and keeps the user action held.
        EXPECT_EQ(ran, std::vector<std::string>{"poll"});
        EXPECT_TRUE(link.holdsActions());
        EXPECT_TRUE(link.mayPoll()) << "the held user action waits for the command anyway";
    }
    clock.runPosted();
    EXPECT_EQ(ran, (std::vector<std::string>{"poll", "user"}));
    // One request is the sequence's own read of register 0, the other the poll's read of register
    // 1. The user action sends nothing.
    ASSERT_EQ(port.requests.size(), 2U);
    EXPECT_EQ(toHex(port.requests[1].bytes).substr(0, 11), "01 03 00 01");
}

// Outside a command, a poll never goes ahead of user actions held for the idle link: a
// poller without a pause would keep them from running.
TEST_F(DriveLinkTest, OutsideACommandAPollWaitsBehindHeldUserActions) {
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> ran;
    {
        DriveLink::Sequence sequence(link);
        link.whenIdle(owner, [&] {
            // The waiting poll doesn't count against mayPoll, and the user action already running
            // doesn't either. Only user actions still held would.
            ran.push_back("user");
            EXPECT_TRUE(link.mayPoll()) << "nothing else held";
        });
        link.whenMayPoll(owner, [&] { ran.push_back("poll"); });
    }
    // The sequence has ended, but its held action is merely posted. A poll let in at this moment
    // would get ahead of it.
    EXPECT_FALSE(link.mayPoll()) << "a user action is about to run";
    clock.runPosted();
    // A single turn of the event loop runs both, the poll directly after the user action it had to
    // wait for.
    EXPECT_EQ(ran, (std::vector<std::string>{"user", "poll"}));
    bool now = false;
    link.whenMayPoll(owner, [&] { now = true; });  // nothing in progress: at once
    EXPECT_TRUE(now);
}

}  // namespace
}  // namespace veltrane::link
