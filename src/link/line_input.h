#pragma once

#include <cstddef>

#include "link/bytes.h"
#include "link/codec.h"
#include "link/serial_port.h"

namespace veltrane::link {

// Whether the line repeats our requests. Some two-wire RS-485 adapters hear their own
// transmission: every request comes back on the input ahead of the drive's reply.
enum class LineEcho {
    Unknown,  // nothing learnt yet on this opening of the port
    Plain,    // a reply came without our request before it
    Echoes,   // our request came back ahead of the reply
};

// What came back on the line for the request just sent: the line's echo of that request
// taken off, the drive's reply kept.
//
// The echo is learnt where it cannot be mistaken. Our copy of a read request is never a
// read reply (its third and fourth bytes would be the byte count, which they are not unless
// the register is twice the count), so a read whose request comes back whole ahead of more
// bytes tells an echoing line. A read reply that arrives with no copy ahead of it tells a
// plain one. A write reply is a copy of the request, so until the line is known a single
// copy of a write is not taken for the drive's answer: it may be the line's echo of a
// request the drive never heard. Two copies tell an echoing line.
//
// On an echoing line the echo must match the request byte for byte: a changed echo is
// never taken for a reply.
class LineInput {
public:
    explicit LineInput(SerialPort& port) : m_port(port) {}

    // A newly opened port: the adapter may be another one, unless known says what it is.
    void forget(LineEcho known = LineEcho::Unknown) { m_echo = known; }
    LineEcho echo() const { return m_echo; }

    // Bytes on the line of the request just sent: nothing arrived for it yet.
    void discard();
    // The request that went out; what arrives from now on is its echo or its reply.
    void requestSent(const RequestFrame& frame);

    // Returns the count of the drive's reply bytes waiting (the echo not counted). Unless
    // the line is known to be plain, what has arrived is taken off the port to be looked
    // at; on a plain line the bytes stay there until the reply is taken, as the drive's
    // timing has it. A changed echo holds the echo's place: the reply after it is waited
    // for as usual, and then refused.
    int replyBytesWaiting();
    // Takes whatever is waiting off the port (for a report of what came).
    void collect();
    // What came that no reply was taken from: the bytes of a request whose reply was not
    // taken (its echo left out), and whatever waits on the port. They are gone from the
    // input afterwards.
    Bytes takeOutside();
    // The reply bytes that have come for the pending request so far (its echo left out),
    // taken off the port but kept for the reply; dropReplyBytes(n) removes the first n of them
    // (an answer to another request that came first).
    Bytes peekReply();
    void dropReplyBytes(std::size_t n);
    // Keeps the first n reply bytes and drops the rest.
    void keepReplyBytes(std::size_t n);
    // The reply bytes waiting, taken off the input.
    Bytes takeReply();

    // The reply just taken was accepted: a read answered without an echo tells a plain line.
    void replyAccepted();

    // What arrived since the request, the echo included: its first bytes, as many as an echo,
    // the reply and the bytes a report shows can use (kMostKeptBeyondReply past the reply).
    const Bytes& arrived() const { return m_arrived; }
    // Every byte that arrived since the request, those not kept included.
    std::size_t arrivedCount() const { return m_arrivedCount; }
    // Kept past the echo and the reply: what a report of a bad reply shows.
    static constexpr std::size_t kMostKeptBeyondReply = 16;
    // The echo taken off, or empty.
    Bytes echoTaken() const;
    // The echo arrived whole and nothing else did.
    bool onlyEcho() const { return m_echoStripped && m_arrived.size() == kEchoLength; }
    // Bytes came back that began as our request and then differed from it.
    bool echoCorrupted() const { return m_echoCorrupted; }
    // The line was learnt to echo while this request was waiting.
    bool learntEchoNow() const { return m_learntNow; }

private:
    static constexpr std::size_t kEchoLength = 8;
    // Leading bytes of m_arrived equal to the request, at most its length.
    std::size_t matchingLead() const;
    bool requestCouldBeItsOwnReply() const;
    // How many of the bytes that arrive are kept.
    std::size_t mostKept() const;
    void classify();

    SerialPort& m_port;
    LineEcho m_echo = LineEcho::Unknown;
    RequestFrame m_request{};
    bool m_pending = false;  // a request went out and its reply is not taken yet
    Bytes m_arrived;
    std::size_t m_arrivedCount = 0;
    bool m_echoStripped = false;
    bool m_echoCorrupted = false;
    bool m_learntNow = false;
};

}  // namespace veltrane::link
