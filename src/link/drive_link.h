#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/codec.h"
#include "link/line_input.h"
#include "link/link_failure.h"
#include "link/link_listener.h"
#include "link/link_state.h"
#include "link/link_stats.h"
#include "link/progress.h"
#include "link/reply_ledger.h"
#include "link/serial_port.h"
#include "link/wait_host.h"
#include "link/write_listener.h"

namespace veltrane::link {

enum class PreWait {
    Normal,  // ExpectedReplyLength x 10 div BaudKilo + 50
    Short,   // ExpectedReplyLength div BaudKilo + 50 (the poll wait)
    Long,    // ExpectedReplyLength x 25 div BaudKilo + 50 (the error log's clear command)
};

// The waits of a transaction around its reply; the defaults are those every window uses.
struct TxWaits {
    PreWait preWait = PreWait::Normal;
    bool postWait = true;              // after an accepted reply
    std::uint32_t extraPreWaitMs = 0;  // after the pre-wait (the factory commit waits 1000 ms)
    std::uint32_t afterReceiveMs = 0;  // after every ReceiveReply (the factory commit waits 500)
};

// How a transaction ended: the one outcome every caller (parameter routines, windows, the
// command line) goes on from.
enum class TxResult {
    Done,     // accepted reply, post-wait done
    GaveUp,   // every attempt failed; the caller runs its failure tail
    Refused,  // another transaction is waiting on the line; nothing was sent (a window's
              // sequence then ends quietly)
};

// A transaction's outcome with what it read: the register values of the accepted read reply
// (empty for a write and for a transaction that did not succeed). Converts to its TxResult.
struct TxReply {
    TxResult result = TxResult::Refused;
    std::vector<std::uint16_t> words;

    operator TxResult() const { return result; }
    bool done() const { return result == TxResult::Done; }
    // The unsigned value of register i of the read (0 when the read did not get it).
    std::uint16_t word(std::size_t i = 0) const { return i < words.size() ? words[i] : 0; }
};

// Request/reply transactions on the serial line, with the drive's waits, polls and retries.
//
// The waits process window events, so a click or a timer can run in the middle of a
// transaction. The link therefore keeps count of what is in progress:
//  - a transaction started while another one is in progress, or from inside any wait, is
//    refused before a byte is written (TxResult::Refused);
//  - windows ask isBusy() before they start anything, and either refuse the event or hand it
//    to whenIdle(), which runs it once the link has nothing in progress;
//  - a window's multi-step sequence holds a Sequence for its whole length so that isBusy()
//    stays true between its transactions (a modal message box between two steps runs
//    window events too);
//  - a user command holds a Command from its first question to its closing message: the
//    other user commands wait for all of it (isBusy()), but the boxes it shows outside its
//    Sequences do not use the line, and a window that polls in the background (the
//    recorder, the offset readout) goes on inside them (mayPoll(), whenMayPoll()).
class FrameTrace;

class DriveLink {
public:
    // listener hears what happens inside the transactions (rejected replies, giving up).
    DriveLink(LinkState& state, SerialPort& port, WaitHost& host, LinkListener& listener);
    ~DriveLink();
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;

    // --- The drive's primitives ---------------------------------------------------------
    // LinkFaultCount = 0, discard both buffers, build the frame, write it byte by byte with
    // WaitMs(1) after each byte. False when nothing was sent: the frame cannot be encoded,
    // the port is not open (LinkFaultCount is then set as after a time-out) or the request
    // was refused because another transaction is waiting.
    bool SendRequest(std::uint8_t address, std::uint8_t function, float reg, float valueOrCount);
    // Polls for ExpectedReplyLength bytes, checks them, tells the listener of a rejected
    // reply and counts failures in LinkFaultCount.
    void ReceiveReply(std::uint8_t address, std::uint8_t function);
    // Returns at the first tick reading more than ms after the start, processing window
    // events meanwhile.
    void WaitMs(std::int32_t ms);
    // One register write with up to 4 attempts, telling the listener when it is busy, and
    // CommFault. After the fourth failure it tells the listener that it gave up; callers that
    // only go on with their next step may ignore the result. A value the frame cannot carry is
    // not sent and gives GaveUp without a word: the caller knows what it asked for and says so.
    TxResult WriteRegisterChecked(std::uint8_t address, float reg, float value);

    // The waits count the bytes the line carries back: the reply, and on a line that repeats
    // our requests the 8 bytes of the request ahead of it.
    // ExpectedReplyLength x 10 div BaudKilo + 50: "8-byte reply at 38 kbaud: 80 / 38 + 50 = 52 ms";
    // behind an echo (8 + 8) x 10 / 38 + 50 = 54 ms.
    std::int32_t replyWaitMs() const;
    // ExpectedReplyLength div BaudKilo + 50: "8 / 38 + 50 = 50 ms".
    std::int32_t pollWaitMs() const;
    // ExpectedReplyLength x 25 div BaudKilo + 50: "200 / 38 + 50 = 55 ms".
    std::int32_t longReplyWaitMs() const;

    // --- Options for the command line -----------------------------------------------------
    // Every request and reply from now on goes to trace as well (nullptr: none). The frames
    // and the waits stay exactly as they are.
    void setTrace(FrameTrace* trace) { m_trace = trace; }
    FrameTrace* trace() const { return m_trace; }
    // Every write the drive acknowledges from now on is told to listener (nullptr: none).
    void setWriteListener(WriteListener* listener) { m_writeListener = listener; }

    // Fast timing: the command line's --fast and the windows' "Fast Link". A request goes
    // out in one write once the line has been quiet for 3.5 characters since the last
    // reply; the reply is taken as soon as its bytes have arrived, without the pre-, poll-
    // and post-waits, and a reply still incomplete after fastReplyTimeoutMs() is a time-out.
    // Attempts, checks, messages and the waits the drive needs for its EEPROM stay as they
    // are.
    void setFastTiming(bool fast) { m_fast = fast; }
    bool fastTiming() const { return m_fast; }
    // As long as the drive's timing keeps looking for a reply: the pre-wait and eleven poll
    // waits, 52 + 11 x 50 = 602 ms for an 8-byte reply at 38 kbaud.
    std::int32_t fastReplyTimeoutMs() const;
    // 3.5 characters of 11 bits: 38500 / BaudKilo us, rounded up (1014 us at 38 kbaud; the
    // dropped rest of the baud rate only lengthens it).
    std::uint64_t lineGapUs() const;

    // --- Which request a reply answers ----------------------------------------------------
    // A read reply names no register. The link keeps a ledger (reply_ledger.h) of every
    // request still owed an answer, and lets a request out only when nothing but copies of
    // the same question is owed: a reply that arrives while it waits can then answer only
    // it. Bytes that arrive outside a reply's own wait are looked at before the next request
    // goes out, never dropped unseen: an answer to an owed request is set aside as late; a
    // second copy of the last answer, or a reply that answers nothing owed, makes the values
    // taken since the line was last quiet doubtful (see Certainty).
    //
    // Owed answers are waited for until their deadline: the attempt's window twice over,
    // the window being the drive's (fastReplyTimeoutMs()) plus extraWaitUs(). An earlier
    // question still owed after that is settled by a fence: a read of registers from 64 whose
    // reply length no owed request has; its answer settles everything asked before it, since
    // the drive answers in order. A fence that gets no answer counts as the attempt's
    // time-out. A retry of the same request goes out at once, as ever: a late answer to an
    // earlier copy of it answers the same question.
    //
    // Once the line has shown a second copy of a reply, every request that asks another
    // question than the last one first waits for the line to stay quiet for doubleGuardUs()
    // after the last answer (half as long again as the longest gap a copy came after), and
    // a copy that comes in that time is set aside. Without late or doubled replies nothing
    // here changes the wire or its timing.

    // The reply window's addition for a slow line: the round trip the link measured on this
    // connection (when it is longer than the drive's own window leaves room for, with a
    // quarter more and the line's jitter), the USB adapter's latency timer and the wait the
    // user set. 0 on a quick local line.
    std::uint64_t extraWaitUs() const;
    // The user's extra reply wait (a kept network port's, the command line's --reply-wait).
    void setAddedWaitMs(std::uint32_t ms) { m_addedWaitUs = std::uint64_t{ms} * 1000; }
    // The open adapter's latency timer (0: none).
    void setAdapterLatencyMs(int ms) { m_latencyUs = ms > 0 ? std::uint64_t(ms) * 1000 : 0; }
    // The guard after each answer once the line has doubled one (0: it never did).
    std::uint64_t doubleGuardUs() const { return m_doubleGuardUs; }
    // How many times the values taken became doubtful on this connection.
    std::uint64_t doubts() const { return m_doubts; }

    // A run of reads whose values are taken only if each answer could answer only its own
    // request. certain() lets the line stay quiet long enough after the last answer that a
    // second copy of it would have come, looks at what came, and tells whether anything made
    // the values taken since the scope began doubtful. When it did, the caller reads them
    // again (the link now guards each answer); failWithDoubt() then gives up with the reason.
    // The one-register reads answered inside the scope reach the write listener only once
    // certain() has found them certain: a doubtful answer may be another request's.
    class Certainty {
    public:
        explicit Certainty(DriveLink& link);
        ~Certainty();
        Certainty(const Certainty&) = delete;
        Certainty& operator=(const Certainty&) = delete;
        bool certain();
        // Records why the values stayed doubtful as the link's last failure (lastFailure());
        // the caller's failure tail tells the user.
        void failWithDoubt();

    private:
        DriveLink& m_link;
        std::uint64_t m_doubtsAtStart;
        std::size_t m_readsAtStart;
        bool m_found = false;  // certain() found the reads so far certain
    };

    // What the link saw on this connection, from the port's opening.
    const LinkStats& stats() const { return m_stats; }

    // --- The line ----------------------------------------------------------------------
    // The port was opened anew: whether the line repeats our requests is learnt again, unless
    // the caller knows it already.
    void lineOpened(LineEcho known = LineEcho::Unknown);
    LineEcho lineEcho() const { return m_input.echo(); }
    // Called when the link learns what kind of line it talks on (after the first reply).
    void setLineListener(std::function<void(LineEcho)> listener) {
        m_lineListener = std::move(listener);
    }
    // Before the first write on a line not yet known, read one register (register 0, the
    // write's attempts): a write reply is a copy of the request, so only a read tells an
    // echo from the drive's answer. The command line asks for it; the windows read the set
    // at connect.
    void setReadBeforeFirstWrite(bool read) { m_readBeforeFirstWrite = read; }

    // The port closed under the link (a pulled adapter, a server that went away), not by its
    // user: the port says why (SerialPort::lossReason). Whoever watches the port tells the
    // user once; every transaction fails at once from then on, without retries, and a
    // window's failure tail says nothing more.
    bool portLost() const;

    // While held, a request that writes is refused before a byte goes out (TxResult::Refused,
    // SendRequest false); reads go on. Held from a loss of the port until the set has been
    // read whole on the port opened again: the drive there may no longer hold what the
    // windows think it holds (a power cycle, another drive on the cable).
    void holdWrites(bool hold) { m_writesHeld = hold; }
    bool writesHeld() const { return m_writesHeld; }

    // Why the last transaction that gave up failed (its last attempt), with every byte that
    // came for it, those still waiting included; empty after a transaction that succeeded
    // or was refused.
    const std::optional<LinkFailure>& lastFailure();

    // --- Transactions -------------------------------------------------------------------
    // One request/reply exchange in the read-with-retry shape every window uses: send,
    // pre-wait, receive, retry while LinkFaultCount is not 0, post-wait on success. Callers
    // say whether they read or write; the link picks the function code (3 or 6).
    TxReply read(float reg, float count = 1.0F, int attempts = 12, const TxWaits& waits = {});
    TxReply write(float reg, float value, int attempts = 12, const TxWaits& waits = {});

    // --- Holding events back ------------------------------------------------------------
    bool isBusy() const;
    // Runs action now when the link is idle, otherwise once it has become idle: from the
    // event loop, after the code that ended the last transaction, wait or sequence has
    // returned (so it has taken its reply before anything else touches the link). Held
    // actions run in the order they came; those whose owner has expired are dropped.
    void whenIdle(std::weak_ptr<void> owner, std::function<void()> action);
    // Actions handed to whenIdle() are waiting to run: a window that polls the drive without
    // a pause holds its next poll behind them, or they would never find the link idle.
    bool holdsActions() const;

    // --- Background polls -----------------------------------------------------------------
    // A window that polls the drive on its own (the recorder's samples, the offset readout)
    // may start a poll: no transaction, wait, Sequence or link message is in progress, and
    // no action handed to whenIdle() could run instead. Inside a Command, outside its
    // Sequences (a question before it writes, its closing message), the line is free: the
    // held user actions wait for the command's end anyway, so the poll goes ahead of them.
    bool mayPoll() const;
    // Runs poll now when mayPoll(), otherwise once it holds: from the event loop, as
    // whenIdle() does, and ahead of the user actions a Command holds back.
    void whenMayPoll(std::weak_ptr<void> owner, std::function<void()> poll);

    class Sequence {
    public:
        explicit Sequence(DriveLink& link);
        ~Sequence();
        Sequence(const Sequence&) = delete;
        Sequence& operator=(const Sequence&) = delete;

    private:
        DriveLink& m_link;
    };

    // Held by a user command (a menu command of the main window) for its whole length, its
    // questions and closing message included: isBusy() stays true, so a command chosen
    // meanwhile follows after that message, never before it nor between its steps. Its
    // transactions go inside a Sequence; between those only background polls use the line.
    class Command {
    public:
        explicit Command(DriveLink& link);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        DriveLink& m_link;
    };

    // Held by a caller that stops at the first register write that gives up and tells its
    // user once what did not happen: while held, such a write does not tell the listener.
    class QuietGiveUp {
    public:
        explicit QuietGiveUp(DriveLink& link) : m_link(link) { ++m_link.m_quietGiveUps; }
        ~QuietGiveUp() { --m_link.m_quietGiveUps; }
        QuietGiveUp(const QuietGiveUp&) = delete;
        QuietGiveUp& operator=(const QuietGiveUp&) = delete;

    private:
        DriveLink& m_link;
    };

    // --- Shared pieces ------------------------------------------------------------------
    LinkState& state() { return m_state; }
    const LinkState& state() const { return m_state; }
    SerialPort& port() { return m_port; }
    WaitHost& host() { return m_host; }
    // What the running multi-step command is doing, for the status bar and the command line.
    Progress& progress() { return m_progress; }

private:
    // A transaction as read() and write() make it, the only place one is made.
    struct Transaction {
        std::uint8_t function = kReadRegisters;
        float reg = 0.0F;
        float valueOrCount = 1.0F;
        int attempts = 12;
        TxWaits waits{};
    };
    TxReply run(const Transaction& tx);
    // Tells the write listener of a register write that gave up.
    void toldNotTaken(float reg, float value);
    enum class SendResult { Sent, Refused, PortClosed, CannotEncode, Unsettled };
    SendResult send(std::uint8_t address, std::uint8_t function, float reg, float valueOrCount);
    bool refusesNewTransaction() const;
    // Tells the listener inside the link's message scope: what it shows is modal, and nothing
    // may start a transaction from inside it.
    template <typename Tell>
    void tell(Tell what);
    void leaveScope();
    void postIdleActions();
    void runIdleActions();
    // A wait, transaction, Sequence or link message is in progress.
    bool lineInUse() const;
    bool holdsPolls() const;
    // ReceiveReply, giving the accepted reply's words (empty when it was not accepted).
    std::optional<std::vector<std::uint16_t>> receive(std::uint8_t address, std::uint8_t function);
    std::optional<std::vector<std::uint16_t>> receiveFast(std::uint8_t address,
                                                          std::uint8_t function);
    // False, with the fault counted, when the port has closed or holds more than a reply;
    // otherwise waiting is the count of the reply's bytes in (an echo not counted).
    bool lineHoldsReplyOrLess(int expected, int& waiting);
    void timedOut(int expected, int waiting);
    void fail(FailureReason reason);
    // Adds what arrived for the failed attempt after it was judged.
    void completeFailure();
    void traceEcho(std::uint64_t timeUs);
    void noteLine();
    TxResult learnLineBeforeWrite(int attempts);
    // The attempts of a transaction already counted as in progress.
    TxReply attempt(const Transaction& tx);
    // Bytes the line carries back for the pending request: the reply and any echo.
    std::int16_t lineBytes() const;
    std::optional<std::vector<std::uint16_t>> judgeReply(std::uint8_t address,
                                                         std::uint8_t function,
                                                         std::uint64_t takenUs);
    void preWait(PreWait kind);
    void postWait();
    void waitForLineGap();
    // Whether the request may go out: what came outside a reply is looked at, a frame still
    // arriving is let in whole, earlier questions still owed are waited for and, past their
    // deadline, settled by a fence; on a line that doubles its answers, the guard is kept.
    // False when a fence got no answer.
    bool lineReadyFor(const RequestFrame& frame);
    // Takes what came outside a reply off the port and tells the ledger. In a guard a copy of
    // the last answer is expected and makes nothing doubtful.
    void absorbOutside(bool inGuard = false);
    void setAside(const ReplyLedger::SetAside& aside, bool inGuard);
    // A frame of the drive's that has begun to arrive is waited for until whole (or until it
    // stops arriving), then told.
    void letPartialFrameIn();
    // Waits until untilUs, or until done() says so, looking at everything that comes.
    template <typename Done>
    void waitOutside(std::uint64_t untilUs, bool inGuard, Done done);
    bool askFence(const RequestFrame& question);
    // Takes the answers to earlier requests of another kind off the front of what came for
    // the pending one, and sets them aside.
    void setAsideAnswersToOthers();
    // More bytes than a reply that are copies of one good answer: the first is kept as the
    // reply, the rest set aside. False when they are anything else.
    bool takeOneOfIdenticalCopies(int expected);
    // The attempt window of a reply of replyLength bytes: the drive's, and with the extra
    // wait included.
    std::uint64_t designWindowUs(std::size_t replyLength) const;
    std::uint64_t windowUs(std::size_t replyLength) const;
    // When the answer to a request sent at sentUs stops being waited for.
    std::uint64_t owedDeadlineUs(std::uint64_t sentUs) const;
    // How long a reply of length bytes takes on the wire at the line's baud rate.
    std::uint64_t transferUs(std::size_t length) const;
    // The answer to the request just sent was taken.
    void answered(std::uint64_t nowUs);

    LinkState& m_state;
    SerialPort& m_port;
    WaitHost& m_host;
    LinkListener& m_listener;
    Progress m_progress;
    FrameTrace* m_trace = nullptr;
    WriteListener* m_writeListener = nullptr;
    // One-register reads answered inside Certainty scopes, not yet told the write listener.
    struct ReadInDoubt {
        std::uint16_t reg;
        std::uint16_t value;
    };
    std::vector<ReadInDoubt> m_readsInDoubt;
    int m_certainties = 0;  // Certainty scopes open
    bool m_fast = false;
    std::optional<std::uint64_t> m_lineQuietSinceUs;  // when the last reply was taken
    ReplyLedger m_ledger;
    LinkStats m_stats;
    std::uint64_t m_sentUs = 0;          // when the last request's last byte went out
    std::uint64_t m_lastAnswerUs = 0;    // when the last answer was taken
    std::uint64_t m_previousAnswerUs = 0;  // and the one before it
    Bytes m_lastAnswerBytes;               // the last answer taken
    std::uint64_t m_lastArrivalUs = 0;   // when bytes last came outside a reply
    std::uint64_t m_addedWaitUs = 0;
    std::uint64_t m_latencyUs = 0;
    std::uint64_t m_doubleGuardUs = 0;
    std::uint64_t m_doubts = 0;
    // Why the values last became doubtful, for failWithDoubt().
    FailureReason m_doubtReason = FailureReason::AnsweredTwice;
    Bytes m_doubtBytes;
    std::uint64_t m_doubtAfterUs = 0;
    std::optional<RequestFrame> m_fence;  // the fence waiting for its answer
    // Whether the last request on the wire (m_sent) was answered, for counting retries.
    bool m_lastRequestAnswered = true;
    LineInput m_input{m_port};
    RequestFrame m_sent{};  // the last request on the wire
    std::optional<LinkFailure> m_lastFailure;
    bool m_failureOpen = false;  // the failed attempt's bytes may still be on the port
    bool m_readBeforeFirstWrite = false;
    bool m_writesHeld = false;
    int m_quietGiveUps = 0;  // QuietGiveUp scopes open
    // A write with its own retries gave up and left writeBusy(true) told; the next answered
    // transaction of any kind tells writeBusy(false).
    bool m_writeLeftBusy = false;
    void succeeded();
    LineEcho m_reportedEcho = LineEcho::Unknown;
    std::function<void(LineEcho)> m_lineListener;

    int m_waitDepth = 0;         // WaitMs calls in progress (nested ones included)
    int m_transactionDepth = 0;  // run() or a raw SendRequest..ReceiveReply in progress
    int m_sequenceDepth = 0;
    int m_commandDepth = 0;  // Command scopes open
    int m_messageDepth = 0;  // the listener is being told (a modal message may be up)
    bool m_runningIdleActions = false;
    bool m_idleActionsPosted = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for what it posts
    struct IdleAction {
        std::weak_ptr<void> owner;
        std::function<void()> action;
        bool poll = false;  // handed to whenMayPoll()
    };
    std::vector<IdleAction> m_idleActions;
};

}  // namespace veltrane::link
