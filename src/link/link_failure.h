#pragma once

#include <cstdint>

#include <QString>

#include "link/bytes.h"
#include "link/translation.h"

namespace veltrane::link {

// Why a transaction's attempt got no good reply, as the link saw it. Each reason is a row of
// kFailureReasons below.
enum class FailureReason {
    TimedOut,               // nothing of a reply arrived
    ShortReply,             // part of a reply arrived, then nothing more
    SurplusBytes,           // more bytes than a reply
    WrongDeviceOrFunction,  // the reply's first two bytes
    CrcFailed,
    ByteCountMismatch,
    EchoMismatch,      // the drive's reply to a write differs from the request
    OwnEchoOnly,       // only our own request came back, nothing of the drive's
    OwnEchoCorrupted,  // our request came back from the line with bytes changed
    PortClosed,
    // A reply came again after it had been taken: the values taken since the line was last
    // quiet may be answers to other requests, and reading them again did not settle it.
    AnsweredTwice,
    // A reply came that answers nothing owed: later than its request was settled.
    UnplacedReply,
};

// The one text for a port that went away under its user.
inline constexpr char kPortWentAway[] =
    QT_TRANSLATE_NOOP("link", "the port went away (adapter unplugged?)");
// kPortWentAway, with the system's reason after a colon when there is one: "the port went
// away (adapter unplugged?): Input/output error".
QString portWentAwayText(const QString& reason = QString());

// Which of the link's figures (LinkStats) counts a failed attempt of a reason.
enum class FailureCount { TimeOuts, Length, Crc, Echo, Other };

// What the link knows of each reason, read by the check, the trace, the link's figures, the
// reads in runs and the description of a failure. In the texts, {line} stands for
// kLineRepeatsRequests and {bytes} for what came.
struct FailureReasonRow {
    FailureReason reason = FailureReason::TimedOut;
    // The reply check's verdict in the trace, after "!" ("CRC failed"); null for a reason
    // the check never gives.
    const char* checkVerdict = nullptr;
    // The drive did not answer: nothing came, or only our own request.
    bool silent = false;
    // What describeFailure says when the reason says it all (empty: nothing to say); null
    // when it looks at the bytes that came. In English here, translated where it is said.
    const char* said = nullptr;
    FailureCount counted = FailureCount::Other;
    // The answer had another shape than a read of several registers asks for (an exception,
    // a shorter reply, another byte count: a drive that takes reads of one register only):
    // a read in runs goes on one register a request instead of trying again.
    bool otherShape = false;
};

inline constexpr FailureReasonRow kFailureReasons[] = {
    {.reason = FailureReason::TimedOut,
     .silent = true,
     .said = "",
     .counted = FailureCount::TimeOuts},
    {.reason = FailureReason::ShortReply, .counted = FailureCount::Length, .otherShape = true},
    {.reason = FailureReason::SurplusBytes, .counted = FailureCount::Length},
    {.reason = FailureReason::WrongDeviceOrFunction,
     .checkVerdict = "wrong device or function",
     .otherShape = true},
    {.reason = FailureReason::CrcFailed,
     .checkVerdict = "CRC failed",
     .counted = FailureCount::Crc},
    {.reason = FailureReason::ByteCountMismatch,
     .checkVerdict = "byte count mismatch",
     .counted = FailureCount::Length,
     .otherShape = true},
    {.reason = FailureReason::EchoMismatch,
     .checkVerdict = "echo mismatch",
     .counted = FailureCount::Echo,
     .otherShape = true},
    {.reason = FailureReason::OwnEchoOnly,
     .silent = true,
     .said = QT_TRANSLATE_NOOP("link", "only our own request came back; {line}"),
     .counted = FailureCount::Echo},
    {.reason = FailureReason::OwnEchoCorrupted,
     .said = QT_TRANSLATE_NOOP("link",
                               "our request came back from the line with bytes changed: noise "
                               "on the line ({line}) ({bytes})"),
     .counted = FailureCount::Echo},
    {.reason = FailureReason::PortClosed, .said = kPortWentAway},
    {.reason = FailureReason::AnsweredTwice,
     .said = QT_TRANSLATE_NOOP("link",
                               "the drive answered twice: a copy of a reply came {after} after "
                               "it ({bytes}), so which request a reply answered cannot be told "
                               "(a device server or a radio link that repeats, or a second "
                               "master on the line)")},
    {.reason = FailureReason::UnplacedReply,
     .said = QT_TRANSLATE_NOOP("link",
                               "a reply came {after} late, after its request had been given up "
                               "({bytes}), so which request a reply answered cannot be told (a "
                               "slow network or device server: give the port a longer reply "
                               "wait)")},
};

// The row of reason.
const FailureReasonRow& failureRow(FailureReason reason);

// The last attempt of a transaction that gave up.
struct LinkFailure {
    FailureReason reason = FailureReason::TimedOut;
    Bytes request;             // the frame sent, CRC included
    int expected = 0;          // the length of a good reply
    Bytes arrived;             // the first bytes that came back for it, an echo included
    bool echoingLine = false;  // the line was known to repeat our requests
    // Every byte that came, those not kept in arrived included (a flood is counted, not kept);
    // never less than arrived holds.
    std::size_t arrivedCount = 0;
    // AnsweredTwice, UnplacedReply: how long after its first copy or its request it came.
    std::uint64_t afterUs = 0;

    // The drive did not answer: nothing came, or only our own request.
    bool silent() const { return failureRow(reason).silent; }
};

// What repeating our requests means, in the user's words: the English the trace writes, and
// lineRepeatsRequestsText() in the user's language.
inline constexpr char kLineRepeatsRequests[] =
    QT_TRANSLATE_NOOP("link", "the line repeats our requests: a two-wire RS-485 adapter");
QString lineRepeatsRequestsText();

// What came instead of a good reply, in the user's words, with the bytes: "7 of 8 bytes; a
// one-byte count: this device speaks standard Modbus, not the QZ318-RL framing (01 03 02
// 03 E8 B8 FA)". For a silent drive: what there was to know about the silence, or empty.
QString describeFailure(const LinkFailure& failure);

}  // namespace veltrane::link
