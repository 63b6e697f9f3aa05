#include "link/drive_link.h"

#include <algorithm>

#include "link/frame_trace.h"

namespace veltrane::link {

namespace {

// A reply that never completes leaves LinkFaultCount here: 11 polls that found it
// incomplete, then the time-out.
constexpr std::uint8_t kTimedOut = 12;

// Late bytes the trace shows when the line settles: the longest reply the tool asks for (the
// 406-byte capture); the rest is only counted.
constexpr std::size_t kMostLateBytesTraced = 406;

// Counts a scope in one of the link's depth counters and lets the link post its held-back
// actions when the last scope ends.
template <typename Leave>
class DepthScope {
public:
    DepthScope(int& depth, Leave leave) : m_depth(depth), m_leave(leave) { ++m_depth; }
    ~DepthScope() {
        --m_depth;
        m_leave();
    }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& m_depth;
    Leave m_leave;
};

}  // namespace

DriveLink::DriveLink(LinkState& state, SerialPort& port, WaitHost& host, LinkListener& listener)
    : m_state(state), m_port(port), m_host(host), m_listener(listener) {}

DriveLink::~DriveLink() = default;

std::int32_t DriveLink::replyWaitMs() const {
    // 16-bit integer division: an 8-byte reply at 38 kbaud gives 80 / 38 + 50 = 52 ms,
    // the 406-byte capture 4060 / 38 + 50 = 156 ms. A link never opened has no baud rate;
    // it fails before it waits, so any divisor does.
    const std::int16_t divisor = std::max<std::int16_t>(m_state.BaudKilo, 1);
    return static_cast<std::int16_t>(lineBytes() * 10) / divisor + 50;
}

std::int32_t DriveLink::pollWaitMs() const {
    // 8 / 38 + 50 = 50 ms for a one-register reply, 406 / 38 + 50 = 60 ms for the capture.
    const std::int16_t divisor = std::max<std::int16_t>(m_state.BaudKilo, 1);
    return lineBytes() / divisor + 50;
}

std::int32_t DriveLink::longReplyWaitMs() const {
    // 8 x 25 / 38 + 50 = 55 ms at 38400 baud, 200 / 9 + 50 = 72 ms at 9600.
    const std::int16_t divisor = std::max<std::int16_t>(m_state.BaudKilo, 1);
    return static_cast<std::int16_t>(lineBytes() * 25) / divisor + 50;
}

std::int16_t DriveLink::lineBytes() const {
    const std::int16_t echo = m_input.echo() == LineEcho::Echoes ? 8 : 0;
    return static_cast<std::int16_t>(m_state.ExpectedReplyLength + echo);
}

void DriveLink::lineOpened(LineEcho known) {
    m_input.forget(known);
    m_reportedEcho = known;
    m_lineQuietSinceUs.reset();
    m_unsettled.reset();
}

std::int32_t DriveLink::fastReplyTimeoutMs() const {
    return replyWaitMs() + 11 * pollWaitMs();
}

std::uint64_t DriveLink::lineGapUs() const {
    const std::uint64_t divisor =
        static_cast<std::uint64_t>(std::max<std::int16_t>(m_state.BaudKilo, 1));
    return (35 * 11 * 100 + divisor - 1) / divisor;
}

bool DriveLink::refusesNewTransaction() const {
    // Called from inside a wait or a message of something in progress: an event handler is
    // trying to start a transaction in the middle of another one.
    return m_waitDepth > 0 || m_messageDepth > 0 || m_transactionDepth > 0;
}

template <typename Tell>
void DriveLink::tell(Tell what) {
    DepthScope scope(m_messageDepth, [this] { leaveScope(); });
    what(m_listener);
}

bool DriveLink::SendRequest(std::uint8_t address, std::uint8_t function, float reg,
                            float valueOrCount) {
    if (refusesNewTransaction()) return false;
    if (m_writesHeld && function == kWriteRegister) return false;
    m_lastFailure.reset();
    return send(address, function, reg, valueOrCount) == SendResult::Sent;
}

DriveLink::SendResult DriveLink::send(std::uint8_t address, std::uint8_t function, float reg,
                                      float valueOrCount) {
    DepthScope scope(m_transactionDepth, [this] { leaveScope(); });
    m_state.LinkFaultCount = 0;
    completeFailure();
    if (!m_port.isOpen()) {
        m_state.LinkFaultCount = kTimedOut;
        m_input.discard();
        m_unsettled.reset();
        fail(FailureReason::PortClosed);
        return SendResult::PortClosed;
    }
    if (m_unsettled) {
        // Only the bytes count here: the state is written below, once the line has settled.
        const BuiltRequest next = BuildRequest(address, function, reg, valueOrCount);
        if (next.frame) settleBefore(*next.frame);
    }
    if (m_fast) waitForLineGap();
    m_port.discardOutput();
    m_port.discardInput();
    m_input.discard();
    const BuiltRequest built = BuildRequest(address, function, reg, valueOrCount);
    if (built.frame) {
        // The record of the request; a request of another function keeps the reply length.
        m_state.LastRequestValue = valueOrCount;
        std::copy_n(built.frame->begin(), m_state.RequestBuffer.size(),
                    m_state.RequestBuffer.begin());
        if (built.expectedReplyLength) m_state.ExpectedReplyLength = *built.expectedReplyLength;
    }
    if (built.unknownFunction) tell([](LinkListener& l) { l.unknownFunction(); });
    if (!built.frame) {
        m_state.LinkFaultCount = kTimedOut;
        return SendResult::CannotEncode;
    }
    m_sent = *built.frame;
    m_input.requestSent(m_sent);
    if (m_trace)
        m_trace->request(m_host.microsecondCount(),
                         Bytes(built.frame->begin(), built.frame->end()));
    if (m_fast) {
        m_port.write(Bytes(built.frame->begin(), built.frame->end()));
    } else {
        // The drive takes the request byte by byte, with more than a millisecond after each.
        for (std::uint8_t byte : *built.frame) {
            m_port.write(Bytes{byte});
            WaitMs(1);
        }
    }
    // Another copy of the request that timed out: its own answer may come as late.
    if (m_unsettled) extendUnsettled(m_host.microsecondCount());
    return SendResult::Sent;
}

void DriveLink::markUnsettled(std::uint64_t nowUs) {
    const std::uint64_t windowUs =
        std::uint64_t{1000} * static_cast<std::uint64_t>(fastReplyTimeoutMs());
    if (!m_unsettled || m_unsettled->request != m_sent) m_unsettled = Unsettled{m_sent, windowUs, 0};
    m_unsettled->windowUs = std::max(m_unsettled->windowUs, windowUs);
    // The drive had its window; a reply may still come within one more.
    m_unsettled->untilUs = std::max(m_unsettled->untilUs, nowUs + m_unsettled->windowUs);
}

void DriveLink::extendUnsettled(std::uint64_t fromUs) {
    // This copy's window and one more after it.
    m_unsettled->untilUs = std::max(m_unsettled->untilUs, fromUs + 2 * m_unsettled->windowUs);
}

void DriveLink::settleBefore(const RequestFrame& frame) {
    if (!m_unsettled || frame == m_unsettled->request) return;
    Unsettled& line = *m_unsettled;
    // A line that keeps talking is given two more windows at most; the request then goes
    // out, and whatever still comes makes no good reply to it.
    const std::uint64_t latestUs = line.untilUs + 2 * line.windowUs;
    Bytes late;
    std::size_t lateCount = 0;
    std::uint64_t firstLateUs = 0;
    {
        DepthScope inWait(m_waitDepth, [this] { leaveScope(); });
        for (;;) {
            if (!m_port.isOpen()) break;
            if (m_port.bytesWaiting() > 0) {
                const Bytes in = m_port.readAll();
                const std::uint64_t now = m_host.microsecondCount();
                if (lateCount == 0) firstLateUs = now;
                lateCount += in.size();
                const std::size_t room = kMostLateBytesTraced - std::min(late.size(),
                                                                         kMostLateBytesTraced);
                late.insert(late.end(), in.begin(),
                            in.begin() + static_cast<long>(std::min(room, in.size())));
                line.untilUs = std::min(latestUs, std::max(line.untilUs, now + line.windowUs));
                m_lineQuietSinceUs = now;
            }
            if (m_host.microsecondCount() >= line.untilUs) break;
            m_port.waitForInput(m_host, line.untilUs);
        }
    }
    if (m_trace && lateCount > 0) {
        std::string what = "late: came after " +
                           toHex(Bytes(line.request.begin(), line.request.end())) +
                           " timed out; discarded";
        if (lateCount > late.size()) what += ", " + std::to_string(lateCount) + " bytes in all";
        m_trace->reply(firstLateUs, late, what);
    }
    m_unsettled.reset();
}

void DriveLink::ReceiveReply(std::uint8_t address, std::uint8_t function) {
    receive(address, function);
}

std::optional<std::vector<std::uint16_t>> DriveLink::receive(std::uint8_t address,
                                                             std::uint8_t function) {
    // From inside a wait the bytes on the line belong to the transaction that waits.
    if (m_waitDepth > 0 || m_messageDepth > 0) return std::nullopt;
    DepthScope scope(m_transactionDepth, [this] { leaveScope(); });
    // The line counts as quiet from the moment the reply's fate is known.
    struct MarkQuiet {
        DriveLink& link;
        ~MarkQuiet() {
            link.m_lineQuietSinceUs = link.m_host.microsecondCount();
            link.noteLine();
        }
    } markQuiet{*this};
    if (m_fast) return receiveFast(address, function);
    const int expected = m_state.ExpectedReplyLength;
    for (;;) {
        int waiting = 0;
        if (!lineHoldsReplyOrLess(expected, waiting)) return std::nullopt;
        if (waiting < expected) {
            if (m_state.LinkFaultCount > 10) {
                ++m_state.LinkFaultCount;
                timedOut(expected, waiting);
                return std::nullopt;
            }
            ++m_state.LinkFaultCount;
            WaitMs(pollWaitMs());
            continue;
        }
        m_state.ReplyBuffer = m_input.takeReply();
        const std::uint64_t takenUs = m_host.microsecondCount();
        WaitMs(pollWaitMs());
        return judgeReply(address, function, takenUs);
    }
}

bool DriveLink::lineHoldsReplyOrLess(int expected, int& waiting) {
    // A reply that was complete before the line went (a server that sends its answer and
    // then closes) is taken; the loss is the next request's business.
    waiting = m_input.replyBytesWaiting();
    if (!m_port.isOpen() && waiting != expected) {
        m_state.LinkFaultCount = kTimedOut;
        if (m_trace) m_trace->noReply(m_host.microsecondCount(), "port closed");
        fail(FailureReason::PortClosed);
        return false;
    }
    if (waiting > expected) {
        // Surplus: not taken as a reply; the next request discards it.
        ++m_state.LinkFaultCount;
        if (m_trace) {
            traceEcho(m_host.microsecondCount());
            m_trace->noReply(m_host.microsecondCount(),
                             "surplus, " + std::to_string(waiting) + " bytes waiting for " +
                                 std::to_string(expected) + ", not read");
        }
        fail(FailureReason::SurplusBytes);
        return false;
    }
    return true;
}

void DriveLink::timedOut(int expected, int waiting) {
    markUnsettled(m_host.microsecondCount());
    FailureReason reason = waiting > 0 ? FailureReason::ShortReply : FailureReason::TimedOut;
    if (m_input.echoCorrupted()) {
        reason = FailureReason::OwnEchoCorrupted;
    } else if (m_input.onlyEcho()) {
        reason = FailureReason::OwnEchoOnly;
    }
    if (m_trace) {
        const std::uint64_t now = m_host.microsecondCount();
        traceEcho(now);
        std::string what = "time-out, " + std::to_string(waiting) + " of " +
                           std::to_string(expected) + " bytes arrived";
        if (reason == FailureReason::OwnEchoOnly) what += ", only our own request came back";
        if (reason == FailureReason::OwnEchoCorrupted) what += ", our request came back changed";
        m_trace->noReply(now, what);
    }
    fail(reason);
}

void DriveLink::fail(FailureReason reason) {
    m_lastFailure = LinkFailure{reason,
                                Bytes(m_sent.begin(), m_sent.end()),
                                m_state.ExpectedReplyLength,
                                m_input.arrived(),
                                m_input.echo() == LineEcho::Echoes,
                                m_input.arrivedCount()};
    m_failureOpen = reason != FailureReason::PortClosed;
}

void DriveLink::completeFailure() {
    if (!m_failureOpen || !m_lastFailure) return;
    m_failureOpen = false;
    m_input.collect();
    m_lastFailure->arrived = m_input.arrived();
    m_lastFailure->arrivedCount = m_input.arrivedCount();
}

const std::optional<LinkFailure>& DriveLink::lastFailure() {
    completeFailure();
    return m_lastFailure;
}

void DriveLink::traceEcho(std::uint64_t timeUs) {
    const Bytes echo = m_input.echoTaken();
    if (m_trace && !echo.empty()) m_trace->echo(timeUs, echo, m_input.echoCorrupted());
}

void DriveLink::noteLine() {
    const LineEcho now = m_input.echo();
    if (now == m_reportedEcho || now == LineEcho::Unknown) return;
    m_reportedEcho = now;
    if (m_trace && now == LineEcho::Echoes) {
        m_trace->note(m_host.microsecondCount(),
                      kLineRepeatsRequests.toStdString() + "; its echo is taken off the input");
    }
    if (m_lineListener) m_lineListener(now);
}

std::optional<std::vector<std::uint16_t>> DriveLink::judgeReply(std::uint8_t address,
                                                                std::uint8_t function,
                                                                std::uint64_t takenUs) {
    traceEcho(takenUs);
    if (m_input.echoCorrupted()) {
        // Whatever follows a changed echo is not taken for the drive's answer.
        ++m_state.LinkFaultCount;
        if (m_trace)
            m_trace->reply(takenUs, m_state.ReplyBuffer,
                           "not taken: the echo before it was changed");
        fail(FailureReason::OwnEchoCorrupted);
        return std::nullopt;
    }
    PendingRequest pending;
    pending.address = address;
    pending.function = function;
    pending.fields = m_state.RequestBuffer;
    pending.valueOrCount = m_state.LastRequestValue;
    pending.expectedReplyLength = m_state.ExpectedReplyLength;
    ReplyCheck check = CheckReply(pending, m_state.ReplyBuffer);
    if (const std::optional<FailureReason> failure = check.failure) {
        if (m_trace) {
            m_trace->reply(
                takenUs, m_state.ReplyBuffer,
                checkFailureReason(*failure, m_state.ReplyBuffer, m_state.ExpectedReplyLength));
        }
        ++m_state.LinkFaultCount;
        fail(*failure);
        tell([failure](LinkListener& l) { l.replyRejected(*failure); });
        return std::nullopt;
    }
    if (m_trace) m_trace->reply(takenUs, m_state.ReplyBuffer);
    // A reply that completed within the allowed polls is a success, however many polls found
    // it still arriving.
    m_state.LinkFaultCount = 0;
    m_input.replyAccepted();
    m_lastFailure.reset();
    m_failureOpen = false;
    if (function == kReadRegisters) {
        m_state.ReadValues.resize(check.words.size());
        std::transform(check.words.begin(), check.words.end(), m_state.ReadValues.begin(),
                       signedWord);
    }
    // An accepted write reply echoes the request: register and value in bytes 2 to 5.
    if (function == kWriteRegister && m_writeListener) {
        const Bytes& r = m_state.ReplyBuffer;
        m_writeListener->acknowledged(static_cast<std::uint16_t>(r[2] << 8 | r[3]),
                                      static_cast<std::uint16_t>(r[4] << 8 | r[5]));
    }
    return std::move(check.words);
}

std::optional<std::vector<std::uint16_t>> DriveLink::receiveFast(std::uint8_t address,
                                                                 std::uint8_t function) {
    // The reply is taken the moment its last byte is in; the deadline is as long as the
    // drive's timing would keep looking.
    const int expected = m_state.ExpectedReplyLength;
    const std::uint64_t deadlineUs =
        m_host.microsecondCount() +
        std::uint64_t{1000} * static_cast<std::uint64_t>(fastReplyTimeoutMs());
    for (;;) {
        int waiting = 0;
        if (!lineHoldsReplyOrLess(expected, waiting)) return std::nullopt;
        if (waiting == expected) {
            m_state.ReplyBuffer = m_input.takeReply();
            return judgeReply(address, function, m_host.microsecondCount());
        }
        if (m_host.microsecondCount() >= deadlineUs) {
            m_state.LinkFaultCount = kTimedOut;
            timedOut(expected, waiting);
            return std::nullopt;
        }
        // Window events run while the port waits: they must not take this reply.
        DepthScope inWait(m_waitDepth, [this] { leaveScope(); });
        m_port.waitForInput(m_host, deadlineUs);
    }
}

void DriveLink::waitForLineGap() {
    if (!m_lineQuietSinceUs) return;
    const std::uint64_t endUs = *m_lineQuietSinceUs + lineGapUs();
    DepthScope scope(m_waitDepth, [this] { leaveScope(); });
    for (std::uint64_t now = m_host.microsecondCount(); now < endUs;
         now = m_host.microsecondCount()) {
        m_host.processEventsUs(endUs - now);
    }
}

void DriveLink::preWait(PreWait kind) {
    if (m_fast) return;
    switch (kind) {
        case PreWait::Normal:
            WaitMs(replyWaitMs());
            break;
        case PreWait::Short:
            WaitMs(pollWaitMs());
            break;
        case PreWait::Long:
            WaitMs(longReplyWaitMs());
            break;
    }
}

void DriveLink::postWait() {
    if (!m_fast) WaitMs(replyWaitMs());
}

void DriveLink::WaitMs(std::int32_t ms) {
    if (ms < 0) return;
    DepthScope scope(m_waitDepth, [this] { leaveScope(); });
    const auto limit = static_cast<std::uint32_t>(ms);
    const std::uint32_t start = m_host.tickCount();
    for (;;) {
        // Unsigned difference: correct across the tick counter's wrap-around.
        const std::uint32_t elapsed = m_host.tickCount() - start;
        if (elapsed > limit) return;
        m_host.processEvents(limit - elapsed + 1);
    }
}

TxResult DriveLink::WriteRegisterChecked(std::uint8_t address, float reg, float value) {
    if (refusesNewTransaction() || m_writesHeld) return TxResult::Refused;
    DepthScope scope(m_transactionDepth, [this] { leaveScope(); });
    m_lastFailure.reset();
    const bool lineKnown = learnLineBeforeWrite(4) == TxResult::Done;
    for (int attempt = 0; lineKnown && attempt < 4; ++attempt) {
        m_listener.writeBusy(true);
        const SendResult sent = send(address, kWriteRegister, reg, value);
        if (sent == SendResult::CannotEncode) return TxResult::GaveUp;
        if (sent == SendResult::PortClosed && portLost()) break;
        if (sent == SendResult::Sent) {
            preWait(PreWait::Normal);
            ReceiveReply(address, kWriteRegister);
            if (m_state.LinkFaultCount == 0) {
                postWait();
                m_listener.writeBusy(false);
                return TxResult::Done;
            }
        }
    }
    if (!portLost()) tell([](LinkListener& l) { l.gaveUp(); });
    m_state.CommFault = true;
    return TxResult::GaveUp;
}

bool DriveLink::portLost() const {
    return !m_port.isOpen() && !m_port.lossReason().isEmpty();
}

TxReply DriveLink::run(const Transaction& tx) {
    if (refusesNewTransaction()) return {TxResult::Refused, {}};
    if (m_writesHeld && tx.function == kWriteRegister) return {TxResult::Refused, {}};
    DepthScope scope(m_transactionDepth, [this] { leaveScope(); });
    m_lastFailure.reset();
    if (tx.function == kWriteRegister && learnLineBeforeWrite(tx.attempts) != TxResult::Done) {
        return {TxResult::GaveUp, {}};
    }
    return attempt(tx);
}

TxReply DriveLink::attempt(const Transaction& tx) {
    for (int tried = 0; tried < tx.attempts; ++tried) {
        const SendResult sent = send(kDeviceAddress, tx.function, tx.reg, tx.valueOrCount);
        // A closed or vanished port and a value the frame cannot carry do not get better
        // by trying again.
        if (sent != SendResult::Sent) return {TxResult::GaveUp, {}};
        preWait(tx.preWait);
        // The drive's own time (the EEPROM commit) is waited in either timing.
        if (tx.extraPreWaitMs > 0) WaitMs(static_cast<std::int32_t>(tx.extraPreWaitMs));
        std::optional<std::vector<std::uint16_t>> words = receive(kDeviceAddress, tx.function);
        if (tx.afterReceiveMs > 0) WaitMs(static_cast<std::int32_t>(tx.afterReceiveMs));
        if (m_state.LinkFaultCount == 0) {
            if (tx.postWait) postWait();
            return {TxResult::Done, words ? std::move(*words) : std::vector<std::uint16_t>{}};
        }
    }
    return {TxResult::GaveUp, {}};
}

TxResult DriveLink::learnLineBeforeWrite(int attempts) {
    if (!m_readBeforeFirstWrite || m_input.echo() != LineEcho::Unknown) return TxResult::Done;
    // The drive's read of one register, register 0, inside the write's transaction.
    Transaction probe;
    probe.function = kReadRegisters;
    probe.reg = 0.0F;
    probe.valueOrCount = 1.0F;
    probe.attempts = attempts;
    return attempt(probe).result;
}

TxReply DriveLink::read(float reg, float count, int attempts) {
    Transaction tx;
    tx.function = kReadRegisters;
    tx.reg = reg;
    tx.valueOrCount = count;
    tx.attempts = attempts;
    return run(tx);
}

TxReply DriveLink::write(float reg, float value, int attempts) {
    Transaction tx;
    tx.function = kWriteRegister;
    tx.reg = reg;
    tx.valueOrCount = value;
    tx.attempts = attempts;
    return run(tx);
}

bool DriveLink::isBusy() const {
    return m_waitDepth > 0 || m_transactionDepth > 0 || m_sequenceDepth > 0 || m_messageDepth > 0;
}

void DriveLink::whenIdle(std::weak_ptr<void> owner, std::function<void()> action) {
    if (!isBusy() && !m_runningIdleActions && m_idleActions.empty()) {
        if (!owner.expired()) action();
        return;
    }
    m_idleActions.push_back({std::move(owner), std::move(action)});
    if (!isBusy()) postIdleActions();
}

void DriveLink::leaveScope() {
    if (!isBusy() && !m_idleActions.empty()) postIdleActions();
}

void DriveLink::postIdleActions() {
    // Not from here: the scope that just ended belongs to a caller that has yet to take its
    // reply, and a held transaction would overwrite it.
    if (m_idleActionsPosted) return;
    m_idleActionsPosted = true;
    m_host.post([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired()) return;
        m_idleActionsPosted = false;
        runIdleActions();
    });
}

void DriveLink::runIdleActions() {
    // Posted runs can land inside a later wait: then the link is busy again and the actions
    // wait for the next time it is idle.
    if (m_runningIdleActions) return;
    m_runningIdleActions = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_runningIdleActions};
    while (!m_idleActions.empty() && !isBusy()) {
        IdleAction next = std::move(m_idleActions.front());
        m_idleActions.erase(m_idleActions.begin());
        if (!next.owner.expired()) next.action();
    }
}

DriveLink::Sequence::Sequence(DriveLink& link) : m_link(link) {
    ++m_link.m_sequenceDepth;
}

DriveLink::Sequence::~Sequence() {
    --m_link.m_sequenceDepth;
    m_link.leaveScope();
}

}  // namespace veltrane::link
