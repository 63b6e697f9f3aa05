#include "link/drive_link.h"

#include <algorithm>
#include <utility>

#include "link/frame_trace.h"

namespace veltrane::link {

namespace {

// A reply that never completes leaves LinkFaultCount here: 11 polls that found it
// incomplete, then the time-out.
constexpr std::uint8_t kTimedOut = 12;

// Late bytes the trace shows when the line settles: the longest reply the tool asks for (the
// 406-byte capture); the rest is only counted.
constexpr std::size_t kMostLateBytesTraced = 406;

// How long the rest of a frame that has begun to arrive is waited for.
constexpr std::uint64_t kMostPauseInAFrameUs = 50'000;

// A line that keeps talking is looked at this often before a request goes out all the same.
constexpr int kMostLooksBeforeSending = 8;

// The drive starts its answer within this of a request's last byte (1.5 ms, measured).
constexpr std::uint64_t kDriveReactionUs = 2000;

// However late copies of answers have come, a request waits no longer than this for one.
constexpr std::uint64_t kMostDoubleGuardUs = 2'000'000;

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
    m_ledger.clear();
    m_stats = LinkStats{};
    m_doubleGuardUs = 0;
    m_fence.reset();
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
        m_ledger.dropPartial();
        fail(FailureReason::PortClosed);
        return SendResult::PortClosed;
    }
    const BuiltRequest built = BuildRequest(address, function, reg, valueOrCount);
    // Whatever begins to arrive while the request waits for the line is let in and looked at
    // before the request goes out: discarded half-way, its rest would pass for the start of
    // the reply.
    for (int looks = 0; looks < kMostLooksBeforeSending; ++looks) {
        if (built.frame && !lineReadyFor(*built.frame)) {
            // The fence went unanswered: this attempt timed out without its request.
            m_state.LinkFaultCount = kTimedOut;
            return SendResult::Unsettled;
        }
        if (m_fast) waitForLineGap();
        absorbOutside();
        if (!m_ledger.holdsPartialFrame()) break;
    }
    m_port.discardOutput();
    m_port.discardInput();
    m_input.discard();
    m_ledger.dropPartial();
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
    // A retry: the same request again after its last copy got no answer, whoever loops.
    if (*built.frame == m_sent && !m_lastRequestAnswered) ++m_stats.retries;
    m_lastRequestAnswered = false;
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
    m_sentUs = m_host.microsecondCount();
    m_ledger.sent(m_sent, m_sentUs);
    ++m_stats.requests;
    return SendResult::Sent;
}

std::uint64_t DriveLink::transferUs(std::size_t length) const {
    // 11 bits a character (8N2 and its start bit): 8 bytes at 38 kbaud take 80 x 11 / 38 =
    // 2316 us; the dropped rest of the baud rate only lengthens it.
    const std::uint64_t divisor =
        static_cast<std::uint64_t>(std::max<std::int16_t>(m_state.BaudKilo, 1));
    return (std::uint64_t{length} * 11 * 1000 + divisor - 1) / divisor;
}

std::uint64_t DriveLink::extraWaitUs() const {
    std::uint64_t extra = m_addedWaitUs + m_latencyUs;
    // The drive's own window for an 8-byte reply (602 ms at 38 kbaud) holds every quick
    // line's answer with room to spare. A round trip (with a quarter more and the line's
    // jitter) longer than half of it is a slow line's, a network's or a device server's:
    // the window is made longer by all of it.
    if (const std::optional<std::uint64_t> high = m_stats.roundTrips.recentHighUs()) {
        const std::uint64_t wanted = *high + *high / 4 + m_stats.roundTrips.recentSpreadUs();
        if (2 * wanted > designWindowUs(8)) extra += wanted;
    }
    return extra;
}

std::uint64_t DriveLink::designWindowUs(std::size_t replyLength) const {
    // The drive's timing looks for a reply for the pre-wait and eleven poll waits:
    // length x 10 div BaudKilo + 50 + 11 x (length div BaudKilo + 50), 602 ms for 8 bytes.
    const std::int16_t divisor = std::max<std::int16_t>(m_state.BaudKilo, 1);
    const auto length = static_cast<std::int16_t>(replyLength);
    const std::int32_t ms = static_cast<std::int16_t>(length * 10) / divisor + 50 +
                            11 * (length / divisor + 50);
    return std::uint64_t{1000} * static_cast<std::uint64_t>(ms);
}

std::uint64_t DriveLink::windowUs(std::size_t replyLength) const {
    return designWindowUs(replyLength) + extraWaitUs();
}

std::uint64_t DriveLink::owedDeadlineUs(std::uint64_t sentUs) const {
    // Its own attempt's window and one more after it.
    return sentUs + 2 * windowUs(static_cast<std::size_t>(lineBytes()));
}

bool DriveLink::lineReadyFor(const RequestFrame& frame) {
    absorbOutside();
    // A frame that has begun to arrive is let in whole: discarding its first bytes would
    // leave the rest to pass for the start of the next reply.
    letPartialFrameIn();
    if (m_ledger.owesConfusable(frame)) {
        // Until two windows after the last of them went out, as long as the line takes now:
        // an answer that taught the link a long round trip since lengthens the wait for the
        // copies still owed.
        for (;;) {
            const std::uint64_t untilUs = owedDeadlineUs(m_ledger.latestSentOfConfusable(frame));
            waitOutside(untilUs, false, [this, &frame, untilUs] {
                return !m_ledger.owesConfusable(frame) ||
                       owedDeadlineUs(m_ledger.latestSentOfConfusable(frame)) > untilUs;
            });
            if (!m_ledger.owesConfusable(frame) || !m_port.isOpen() ||
                m_host.microsecondCount() >= untilUs) {
                break;
            }
        }
        if (m_ledger.owesConfusable(frame) && !askFence(frame)) return false;
    }
    const std::optional<RequestFrame>& last = m_ledger.lastAnswered();
    if (m_doubleGuardUs > 0 && last && *last != frame) {
        // A line that doubles its answers: the copy of the last one comes before anything
        // else is asked.
        const std::uint64_t untilUs = std::max(m_lastAnswerUs, m_lastArrivalUs) + m_doubleGuardUs;
        waitOutside(untilUs, true, [] { return false; });
    }
    return true;
}

void DriveLink::letPartialFrameIn() {
    while (m_ledger.holdsPartialFrame() && m_port.isOpen()) {
        const std::size_t lacked = m_ledger.partialFrameLacks();
        // A frame comes without a pause on the drive's line; a device server, a USB adapter
        // or a busy machine may hand it over in pieces, up to a poll wait apart.
        const std::uint64_t untilUs =
            m_host.microsecondCount() + transferUs(lacked) + kMostPauseInAFrameUs;
        waitOutside(untilUs, false, [this, lacked] {
            return m_ledger.partialFrameLacks() != lacked;
        });
        // A frame that stopped arriving is no frame: the next request's discard takes it.
        if (m_ledger.partialFrameLacks() == lacked) break;
    }
}

template <typename Done>
void DriveLink::waitOutside(std::uint64_t untilUs, bool inGuard, Done done) {
    DepthScope inWait(m_waitDepth, [this] { leaveScope(); });
    for (;;) {
        absorbOutside(inGuard);
        if (done() || !m_port.isOpen()) return;
        if (m_host.microsecondCount() >= untilUs) return;
        m_port.waitForInput(m_host, untilUs);
    }
}

bool DriveLink::askFence(const RequestFrame& question) {
    // A read whose answer no owed request can give: when it comes, everything asked before
    // it has been answered or never will be.
    const RequestFrame fence = m_ledger.fence(question);
    m_port.discardOutput();
    m_port.discardInput();
    m_input.discard();
    m_ledger.dropPartial();
    const Bytes bytes(fence.begin(), fence.end());
    if (m_trace) {
        m_trace->note(m_host.microsecondCount(),
                      "an earlier request is still owed its answer: asking a fence whose "
                      "answer tells the line has settled");
        m_trace->request(m_host.microsecondCount(), bytes);
    }
    m_port.write(bytes);
    const std::uint64_t sentUs = m_host.microsecondCount() + transferUs(bytes.size());
    const std::size_t length = ReplyLedger::replyLengthOf(fence);
    m_ledger.sent(fence, sentUs);
    m_fence = fence;
    ++m_stats.fences;
    ++m_stats.requests;
    waitOutside(sentUs + windowUs(length), false,
                [this, &question, &fence] {
                    return !m_ledger.owesConfusable(question) &&
                           std::none_of(m_ledger.owed().begin(), m_ledger.owed().end(),
                                        [&fence](const ReplyLedger::Owed& o) {
                                            return o.frame == fence;
                                        });
                });
    m_fence.reset();
    if (!m_ledger.owesConfusable(question)) return true;
    ++m_stats.timeOuts;
    if (m_trace) m_trace->noReply(m_host.microsecondCount(), "time-out, the fence got no answer");
    m_lastFailure = LinkFailure{FailureReason::TimedOut, bytes, static_cast<int>(length), {},
                                m_input.echo() == LineEcho::Echoes, 0};
    m_failureOpen = false;
    return false;
}

void DriveLink::absorbOutside(bool inGuard) {
    // The failed attempt's report keeps what came for it.
    completeFailure();
    if (!m_port.isOpen() && m_port.bytesWaiting() == 0) return;
    const Bytes in = m_input.takeOutside();
    if (in.empty()) return;
    const std::uint64_t now = m_host.microsecondCount();
    m_lastArrivalUs = now;
    m_lineQuietSinceUs = now;
    for (const ReplyLedger::SetAside& aside : m_ledger.arrivedOutside(in, now)) {
        setAside(aside, inGuard);
    }
}

void DriveLink::setAside(const ReplyLedger::SetAside& aside, bool inGuard) {
    const std::uint64_t now = m_host.microsecondCount();
    const Bytes shown(aside.bytes.begin(),
                      aside.bytes.begin() + static_cast<long>(
                                                std::min(aside.bytes.size(), kMostLateBytesTraced)));
    const auto traceIt = [&](const std::string& what) {
        if (!m_trace) return;
        std::string text = what;
        if (aside.bytes.size() > shown.size())
            text += ", " + std::to_string(aside.bytes.size()) + " bytes in all";
        m_trace->reply(now, shown, text);
    };
    const auto ms = [](std::uint64_t us) { return std::to_string((us + 500) / 1000) + " ms"; };
    switch (aside.kind) {
        case ReplyLedger::Kind::Echo:
            return;
        case ReplyLedger::Kind::Late:
            if (m_fence && aside.answers == *m_fence) {
                traceIt("the fence's answer: the line has settled");
                m_stats.roundTrips.add(aside.afterUs);
                return;
            }
            ++m_stats.lateSetAside;
            // The answer to an earlier copy tells how long the line takes.
            m_stats.roundTrips.add(aside.afterUs);
            traceIt("late: answers " + toHex(Bytes(aside.answers.begin(), aside.answers.end())) +
                    ", " + ms(aside.afterUs) + " after it went out; set aside");
            return;
        case ReplyLedger::Kind::Doubled: {
            ++m_stats.doubledSetAside;
            // A copy byte for byte of the answer taken last, waited for in the guard, is the
            // line repeating that answer: whichever of the two answers the request, the value
            // is the same. Anything else makes the values taken since the line was last quiet
            // doubtful: outside the guard, a copy of the answer before last may have been
            // taken for the last one (it came where that answer was waited for), and this is
            // the last answer's own, right behind it.
            const bool same = aside.bytes == m_lastAnswerBytes;
            const std::uint64_t gap =
                inGuard ? aside.afterUs
                        : std::max(aside.afterUs,
                                   now >= m_previousAnswerUs ? now - m_previousAnswerUs : 0);
            // The guard grows to half as long again as the gap the copy came after.
            const std::uint64_t guard =
                gap + gap / 2 + transferUs(aside.bytes.size()) + lineGapUs();
            m_doubleGuardUs = std::min(std::max(m_doubleGuardUs, guard), kMostDoubleGuardUs);
            traceIt("a second copy of the last answer, " + ms(aside.afterUs) + " after it; set aside");
            if (inGuard && same) return;
            ++m_doubts;
            m_doubtReason = FailureReason::AnsweredTwice;
            m_doubtBytes = shown;
            m_doubtAfterUs = aside.afterUs;
            return;
        }
        case ReplyLedger::Kind::Unowed: {
            ++m_stats.unplacedSetAside;
            if (!aside.frame) {
                traceIt("noise: no frame of the drive's; set aside");
                return;
            }
            const std::uint64_t after = now >= m_sentUs ? now - m_sentUs : 0;
            traceIt("answers no request owed; set aside");
            ++m_doubts;
            m_doubtReason = FailureReason::UnplacedReply;
            m_doubtBytes = shown;
            m_doubtAfterUs = after;
            return;
        }
    }
}

void DriveLink::answered(std::uint64_t nowUs) {
    m_ledger.answered(m_sent, nowUs);
    // Counted from the last copy: an answer taken after copies that went unanswered may be
    // any of theirs (a drive that missed them, or a slow line), and the answers still to come
    // for the others, set aside as late, tell the longer round trip of a slow line.
    const std::uint64_t roundTrip = nowUs >= m_sentUs ? nowUs - m_sentUs : 0;
    m_lastRequestAnswered = true;
    m_previousAnswerUs = m_lastAnswerUs;
    m_lastAnswerUs = nowUs;
    m_lastAnswerBytes = m_state.ReplyBuffer;
    ++m_stats.repliesTaken;
    m_stats.roundTrips.add(roundTrip);
}

DriveLink::Certainty::Certainty(DriveLink& link)
    : m_link(link), m_doubtsAtStart(link.m_doubts), m_readsAtStart(link.m_readsInDoubt.size()) {
    ++m_link.m_certainties;
}

DriveLink::Certainty::~Certainty() {
    std::vector<ReadInDoubt>& reads = m_link.m_readsInDoubt;
    // The outermost scope has told what it found certain; an inner one hands what it found
    // certain on to the scope around it.
    if (--m_link.m_certainties == 0) {
        reads.clear();
    } else if (!m_found) {
        reads.resize(std::min(reads.size(), m_readsAtStart));
    }
}

bool DriveLink::Certainty::certain() {
    DriveLink& link = m_link;
    if (link.m_port.isOpen() && link.m_waitDepth == 0 && link.m_messageDepth == 0) {
        // A copy taken for the last answer has that request's own answer right behind it:
        // its first byte comes within the drive's reaction (well under 2 ms) and one
        // character of the line. Once the line has shown how late copies come, the guard.
        const std::uint64_t quiet =
            std::max(link.m_doubleGuardUs, kDriveReactionUs + link.transferUs(1) + link.lineGapUs());
        // On a line known to repeat its answers this is the guard, where a copy of the last
        // answer is expected.
        link.waitOutside(std::max(link.m_lastAnswerUs, link.m_lastArrivalUs) + quiet,
                         link.m_doubleGuardUs > 0, [] { return false; });
        link.letPartialFrameIn();
    }
    if (link.m_doubts != m_doubtsAtStart) return false;
    m_found = true;
    if (link.m_certainties == 1) {
        const std::vector<ReadInDoubt> reads = std::exchange(link.m_readsInDoubt, {});
        if (link.m_writeListener != nullptr) {
            for (const ReadInDoubt& read : reads) {
                link.m_writeListener->readAnswered(read.reg, read.value);
            }
        }
    }
    return true;
}

void DriveLink::Certainty::failWithDoubt() {
    DriveLink& link = m_link;
    link.m_lastFailure = LinkFailure{link.m_doubtReason,
                                     Bytes(link.m_sent.begin(), link.m_sent.end()),
                                     link.m_state.ExpectedReplyLength,
                                     link.m_doubtBytes,
                                     link.m_input.echo() == LineEcho::Echoes,
                                     link.m_doubtBytes.size(),
                                     link.m_doubtAfterUs};
    link.m_failureOpen = false;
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
                // A slow line's answer is looked for as long again as its round trip takes.
                if (extraWaitUs() > 0 &&
                    m_host.microsecondCount() <
                        m_sentUs + windowUs(static_cast<std::size_t>(lineBytes()))) {
                    WaitMs(pollWaitMs());
                    continue;
                }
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

bool DriveLink::takeOneOfIdenticalCopies(int expected) {
    // Copies of one answer, byte for byte: whichever of them answers this request, its value
    // is the same. The first is taken; each other one answers an owed copy of the request
    // (late) or is a second copy of the answer.
    const Bytes in = m_input.peekReply();
    const auto length = static_cast<std::size_t>(expected);
    if (length == 0 || in.size() % length != 0) return false;
    const Bytes first(in.begin(), in.begin() + static_cast<long>(length));
    if (ReplyLedger::completeFrameLength(first) != length || !canAnswer(m_sent, first)) return false;
    for (std::size_t at = length; at < in.size(); at += length) {
        if (!std::equal(first.begin(), first.end(), in.begin() + static_cast<long>(at))) return false;
    }
    m_input.keepReplyBytes(length);
    const std::uint64_t now = m_host.microsecondCount();
    std::size_t late = 0;
    std::size_t doubled = 0;
    for (std::size_t at = length; at < in.size(); at += length) {
        // The copy after the one the taken answer settles.
        const auto& owed = m_ledger.owed();
        const bool owedCopies =
            std::count_if(owed.begin(), owed.end(), [this](const ReplyLedger::Owed& o) {
                return o.frame == m_sent;
            }) > static_cast<long>(1 + late);
        if (owedCopies) {
            ++late;
        } else {
            ++doubled;
        }
    }
    for (std::size_t i = 0; i < late; ++i) m_ledger.refused(m_sent);
    m_stats.lateSetAside += late;
    m_stats.doubledSetAside += doubled;
    if (doubled > 0) {
        const std::uint64_t guard = 2 * transferUs(length) + lineGapUs();
        m_doubleGuardUs = std::min(std::max(m_doubleGuardUs, guard), kMostDoubleGuardUs);
    }
    if (m_trace) {
        m_trace->note(now, std::to_string(in.size() / length) +
                               " copies of one answer came together; the first is taken");
    }
    return true;
}

void DriveLink::setAsideAnswersToOthers() {
    // Only while an earlier request of another kind is owed (a write's late echo while a
    // read waits): its answer may come first and is no part of this reply.
    while (m_ledger.owesOtherThan(m_sent)) {
        const Bytes head = m_input.peekReply();
        const std::size_t length = ReplyLedger::completeFrameLength(head);
        if (length == 0) return;
        const Bytes frame(head.begin(), head.begin() + static_cast<long>(length));
        if (!m_ledger.answersOtherThan(m_sent, frame)) return;
        m_input.dropReplyBytes(length);
        for (const ReplyLedger::SetAside& aside :
             m_ledger.arrivedOutside(frame, m_host.microsecondCount())) {
            setAside(aside, false);
        }
    }
}

bool DriveLink::lineHoldsReplyOrLess(int expected, int& waiting) {
    setAsideAnswersToOthers();
    // A reply that was complete before the line went (a server that sends its answer and
    // then closes) is taken; the loss is the next request's business.
    waiting = m_input.replyBytesWaiting();
    if (!m_port.isOpen() && waiting != expected) {
        m_state.LinkFaultCount = kTimedOut;
        if (m_trace) m_trace->noReply(m_host.microsecondCount(), "port closed");
        fail(FailureReason::PortClosed);
        return false;
    }
    // Only a whole number of replies can be copies of one; anything else stays on the port.
    if (waiting > expected && expected > 0 && waiting % expected == 0 &&
        takeOneOfIdenticalCopies(expected)) {
        waiting = expected;
        return true;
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
    // The figure each kind of failure is counted in, in FailureCount's order.
    static constexpr std::uint64_t LinkStats::*kCounted[] = {
        &LinkStats::timeOuts, &LinkStats::lengthFailures, &LinkStats::crcFailures,
        &LinkStats::echoFailures, &LinkStats::otherFailures};
    ++(m_stats.*kCounted[static_cast<std::size_t>(failureRow(reason).counted)]);
    m_lastFailure = LinkFailure{reason,
                                Bytes(m_sent.begin(), m_sent.end()),
                                m_state.ExpectedReplyLength,
                                m_input.arrived(),
                                m_input.echo() == LineEcho::Echoes,
                                m_input.arrivedCount()};
    m_failureOpen = reason != FailureReason::PortClosed;
    // Nothing is owed on a connection that is gone: a port opened again starts afresh.
    if (reason == FailureReason::PortClosed) m_ledger.clear();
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
        std::string note = kLineRepeatsRequests;
        note.append("; its echo is taken off the input");
        m_trace->note(m_host.microsecondCount(), note);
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
        m_ledger.refused(m_sent);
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
        // The head of another request's answer, cut at this one's length: the drive has not
        // answered this request yet.
        if (!ReplyLedger::cutFromAnotherAnswer(m_sent, m_state.ReplyBuffer)) {
            m_ledger.refused(m_sent);
        }
        fail(*failure);
        tell([failure](LinkListener& l) { l.replyRejected(*failure); });
        return std::nullopt;
    }
    if (m_trace) m_trace->reply(takenUs, m_state.ReplyBuffer);
    // A reply that completed within the allowed polls is a success, however many polls found
    // it still arriving.
    m_state.LinkFaultCount = 0;
    answered(takenUs);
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
        std::uint64_t{1000} * static_cast<std::uint64_t>(fastReplyTimeoutMs()) + extraWaitUs();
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
                m_writeLeftBusy = false;
                m_listener.writeBusy(false);
                return TxResult::Done;
            }
        }
    }
    m_writeLeftBusy = true;
    if (!portLost() && m_quietGiveUps == 0) tell([](LinkListener& l) { l.gaveUp(); });
    m_state.CommFault = true;
    toldNotTaken(reg, value);
    return TxResult::GaveUp;
}

void DriveLink::succeeded() {
    // The lamp a write that gave up left lit says the line failed; this answer says it works.
    if (!m_writeLeftBusy) return;
    m_writeLeftBusy = false;
    m_listener.writeBusy(false);
}

bool DriveLink::portLost() const {
    return !m_port.isOpen() && !m_port.lossReason().isEmpty();
}

TxReply DriveLink::run(const Transaction& tx) {
    if (refusesNewTransaction()) return {TxResult::Refused, {}};
    if (m_writesHeld && tx.function == kWriteRegister) return {TxResult::Refused, {}};
    DepthScope scope(m_transactionDepth, [this] { leaveScope(); });
    m_lastFailure.reset();
    // A write whose read to learn the line gave up has given up as well, as a checked one has.
    const TxReply reply =
        tx.function == kWriteRegister && learnLineBeforeWrite(tx.attempts) != TxResult::Done
            ? TxReply{TxResult::GaveUp, {}}
            : attempt(tx);
    if (tx.function == kWriteRegister && reply.result == TxResult::GaveUp) {
        toldNotTaken(tx.reg, tx.valueOrCount);
    }
    if (tx.function == kReadRegisters && reply.done() && reply.words.size() == 1 &&
        m_writeListener != nullptr && tx.reg >= 0.0F && tx.reg <= 65535.0F) {
        const auto reg = static_cast<std::uint16_t>(tx.reg);
        if (m_certainties > 0) {
            m_readsInDoubt.push_back({reg, reply.words[0]});
        } else {
            m_writeListener->readAnswered(reg, reply.words[0]);
        }
    }
    return reply;
}

void DriveLink::toldNotTaken(float reg, float value) {
    if (m_writeListener == nullptr || !(reg >= 0.0F && reg <= 65535.0F) ||
        !(value >= 0.0F && value <= 65535.0F)) {
        return;
    }
    m_writeListener->notTaken(static_cast<std::uint16_t>(reg), static_cast<std::uint16_t>(value));
}

TxReply DriveLink::attempt(const Transaction& tx) {
    for (int tried = 0; tried < tx.attempts; ++tried) {
        const SendResult sent = send(kDeviceAddress, tx.function, tx.reg, tx.valueOrCount);
        // A fence that went unanswered was this attempt. A closed or vanished port and a
        // value the frame cannot carry do not get better by trying again.
        if (sent == SendResult::Unsettled) continue;
        if (sent != SendResult::Sent) return {TxResult::GaveUp, {}};
        preWait(tx.waits.preWait);
        // The drive's own time (the EEPROM commit) is waited in either timing.
        if (tx.waits.extraPreWaitMs > 0) {
            WaitMs(static_cast<std::int32_t>(tx.waits.extraPreWaitMs));
        }
        std::optional<std::vector<std::uint16_t>> words = receive(kDeviceAddress, tx.function);
        if (tx.waits.afterReceiveMs > 0) {
            WaitMs(static_cast<std::int32_t>(tx.waits.afterReceiveMs));
        }
        if (m_state.LinkFaultCount == 0) {
            if (tx.waits.postWait) postWait();
            succeeded();
            return {TxResult::Done, words ? std::move(*words) : std::vector<std::uint16_t>{}};
        }
    }
    return {TxResult::GaveUp, {}};
}

TxResult DriveLink::learnLineBeforeWrite(int attempts) {
    if (!m_readBeforeFirstWrite || m_input.echo() != LineEcho::Unknown) return TxResult::Done;
    // The drive's read of one register, register 0, inside the write's transaction.
    return attempt({.function = kReadRegisters, .reg = 0.0F, .attempts = attempts}).result;
}

TxReply DriveLink::read(float reg, float count, int attempts, const TxWaits& waits) {
    return run({kReadRegisters, reg, count, attempts, waits});
}

TxReply DriveLink::write(float reg, float value, int attempts, const TxWaits& waits) {
    return run({kWriteRegister, reg, value, attempts, waits});
}

bool DriveLink::lineInUse() const {
    return m_waitDepth > 0 || m_transactionDepth > 0 || m_sequenceDepth > 0 || m_messageDepth > 0;
}

bool DriveLink::isBusy() const {
    return lineInUse() || m_commandDepth > 0;
}

bool DriveLink::holdsActions() const {
    return std::any_of(m_idleActions.begin(), m_idleActions.end(),
                       [](const IdleAction& held) { return !held.poll; });
}

bool DriveLink::holdsPolls() const {
    return std::any_of(m_idleActions.begin(), m_idleActions.end(),
                       [](const IdleAction& held) { return held.poll; });
}

bool DriveLink::mayPoll() const {
    return !lineInUse() && (m_commandDepth > 0 || !holdsActions());
}

void DriveLink::whenIdle(std::weak_ptr<void> owner, std::function<void()> action) {
    if (!isBusy() && !m_runningIdleActions && m_idleActions.empty()) {
        if (!owner.expired()) action();
        return;
    }
    m_idleActions.push_back({std::move(owner), std::move(action)});
    if (!isBusy()) postIdleActions();
}

void DriveLink::whenMayPoll(std::weak_ptr<void> owner, std::function<void()> poll) {
    if (mayPoll() && !holdsPolls()) {
        if (!owner.expired()) poll();
        return;
    }
    m_idleActions.push_back({std::move(owner), std::move(poll), true});
    if (mayPoll()) postIdleActions();
}

void DriveLink::leaveScope() {
    if (m_idleActions.empty()) return;
    if (!isBusy() || (mayPoll() && holdsPolls())) postIdleActions();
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
    // wait for the next time it is idle. A run that lands inside a held action (its command's
    // closing message) runs only the polls: the actions behind that one keep their order.
    const bool nested = m_runningIdleActions;
    m_runningIdleActions = true;
    struct Reset {
        bool& flag;
        bool keep;
        ~Reset() {
            if (!keep) flag = false;
        }
    } reset{m_runningIdleActions, nested};
    for (;;) {
        auto next = m_idleActions.end();
        if (!nested && !isBusy()) {
            next = m_idleActions.begin();
        } else if (mayPoll()) {
            next = std::find_if(m_idleActions.begin(), m_idleActions.end(),
                                [](const IdleAction& held) { return held.poll; });
        }
        if (next == m_idleActions.end()) break;
        IdleAction taken = std::move(*next);
        m_idleActions.erase(next);
        if (!taken.owner.expired()) taken.action();
    }
}

DriveLink::Sequence::Sequence(DriveLink& link) : m_link(link) {
    ++m_link.m_sequenceDepth;
}

DriveLink::Sequence::~Sequence() {
    --m_link.m_sequenceDepth;
    m_link.leaveScope();
}

DriveLink::Command::Command(DriveLink& link) : m_link(link) {
    ++m_link.m_commandDepth;
}

DriveLink::Command::~Command() {
    --m_link.m_commandDepth;
    m_link.leaveScope();
}

}  // namespace veltrane::link
