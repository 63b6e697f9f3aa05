#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "link/bytes.h"
#include "link/codec.h"

namespace veltrane::link {

// What the wire does not carry: the drive's replies name no request. A read reply holds a
// byte count and values, nothing of the register asked for, so a reply that comes after its
// request timed out, or a second copy of a reply, reads exactly as the answer to whatever was
// asked next. The ledger keeps every request still owed an answer (sent, not answered, not
// settled), the length its reply would have and when it went out, and decides what each
// reply answers.
//
// The drive answers in the order it was asked: it has one transmitter and one firmware loop,
// and a device server's TCP connection keeps that order. So a reply settles every request
// asked before the one it answers (the drive either answered those already or never will),
// and a reply that no request is owed is one the drive sent twice, or one so late that the
// request it answers was settled by a later one: either way it is set aside, never taken.
//
// The link keeps one rule with it: a request goes out only when nothing but copies of the
// same question is owed, so a reply that arrives while it waits can only answer it. When an
// earlier question is still owed past its deadline, the link first asks a fence: a read whose
// reply has a length no owed request has, so that the two-byte count tells it apart; its
// answer settles everything asked before it.
class ReplyLedger {
public:
    // A request still owed an answer.
    struct Owed {
        RequestFrame frame{};
        std::size_t replyLength = 0;  // 2N + 6 for a read of N registers, 8 for a write
        std::uint64_t sentUs = 0;     // when its last byte went out
    };

    // What a complete frame that came outside a reply's own wait was.
    enum class Kind {
        Late,     // the answer to an owed request, after its own attempt gave it up
        Doubled,  // a second answer to the request answered last
        Unowed,   // answers nothing owed: later than its request was settled, or noise
        Echo,     // the line's copy of one of our own requests
    };
    struct SetAside {
        Kind kind = Kind::Unowed;
        Bytes bytes;
        bool frame = true;      // a whole frame of the drive's (its CRC closes it), not noise
        RequestFrame answers{}; // Late: the owed request it answers
        // Late: how long after its request it came; Doubled: how long after the answer it
        // doubles was taken.
        std::uint64_t afterUs = 0;
    };

    // The reply length of a frame: 2N + 6 for a read of N registers, 8 for anything else.
    static std::size_t replyLengthOf(const RequestFrame& frame);

    // A request went out at nowUs. How long its answer is waited for follows the line and is
    // the link's to say (from latestSentOfConfusable).
    void sent(const RequestFrame& frame, std::uint64_t nowUs);
    // The pending request's reply was taken at nowUs. It answers the oldest owed copy of that
    // question, and settles every request asked before it.
    void answered(const RequestFrame& frame, std::uint64_t nowUs);
    // A whole reply came for the pending request and was refused (a bad CRC, a changed echo
    // ahead of it): the drive answered its oldest owed copy all the same.
    void refused(const RequestFrame& frame);

    // Bytes that came outside a reply's own wait (before a request went out, or while the
    // link waited for the line), at nowUs. Complete frames are taken off the front of what
    // has been held and told; an incomplete frame's bytes are kept for the next call, and
    // bytes that begin no frame of the drive's are set aside as Unowed, all of them.
    std::vector<SetAside> arrivedOutside(const Bytes& bytes, std::uint64_t nowUs);
    // Bytes held that begin a frame not complete yet.
    bool holdsPartialFrame() const { return !m_partial.empty(); }
    // How many bytes the held frame still lacks (0 when none is held).
    std::size_t partialFrameLacks() const;
    // What was held is thrown away (the port's input was discarded).
    void dropPartial() { m_partial.clear(); }

    // Requests of another question than question still owed an answer whose reply would read
    // as an answer to question: a read of as many registers (a write is answered by its own
    // echo, which answers nothing else).
    bool owesConfusable(const RequestFrame& question) const;
    // When the latest of them went out (0 when none).
    std::uint64_t latestSentOfConfusable(const RequestFrame& question) const;
    // Requests of another question than question still owed an answer.
    bool owesOtherThan(const RequestFrame& question) const;
    // Whether reply (a complete frame) answers an owed request of another question than
    // question, and cannot answer question.
    bool answersOtherThan(const RequestFrame& question, const Bytes& reply) const;
    // Whether reply, taken at request's reply length, is the head of a read answer whose
    // two-byte count names another length: another request's answer cut at this one's
    // length, no answer to request.
    static bool cutFromAnotherAnswer(const RequestFrame& request, const Bytes& reply);
    // The length of the complete frame of the drive's that bytes begin with, 0 when they
    // begin none or it is not complete yet.
    static std::size_t completeFrameLength(const Bytes& bytes);
    // A fence for question: a read of registers 0 and 1, or of registers from 64 (every one
    // of 64 to 75 is a register of the drive's), of a count whose reply length neither an
    // owed request nor question has.
    RequestFrame fence(const RequestFrame& question) const;

    const std::deque<Owed>& owed() const { return m_owed; }
    // The question answered last, if any.
    const std::optional<RequestFrame>& lastAnswered() const { return m_lastAnswered; }

    // A port opened anew: nothing is owed on it.
    void clear();

private:
    // The oldest owed request that frame answers (reply bytes), or none.
    std::optional<std::size_t> owedAnsweredBy(const Bytes& reply) const;
    // Length of the drive's frame that bytes begin with: 0 when they begin no such frame, or
    // more than bytes hold when the frame is incomplete.
    static std::size_t frameLength(const Bytes& bytes);
    // How many of the held bytes begin as a copy of one of our recent reads (at most its 8),
    // 0 when they do not.
    std::size_t echoLead() const;

    std::deque<Owed> m_owed;
    std::optional<RequestFrame> m_lastAnswered;
    std::uint64_t m_lastAnsweredUs = 0;
    // Every request sent recently, for telling the line's echo of one of them.
    std::deque<RequestFrame> m_recentRequests;
    Bytes m_partial;
};

// Whether reply (a complete frame of the drive's) can be the answer to request: the device,
// the function (or its exception), the length, and for a write the echo of the request.
bool canAnswer(const RequestFrame& request, const Bytes& reply);

}  // namespace veltrane::link
