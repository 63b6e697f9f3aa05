#include "link/line_input.h"

#include <algorithm>

namespace veltrane::link {

void LineInput::discard() {
    m_pending = false;
    m_arrived.clear();
    m_arrivedCount = 0;
    m_echoStripped = false;
    m_echoCorrupted = false;
}

void LineInput::requestSent(const RequestFrame& frame) {
    discard();
    m_request = frame;
    m_pending = true;
    m_learntNow = false;
}

std::size_t LineInput::matchingLead() const {
    const std::size_t most = std::min(m_arrived.size(), kEchoLength);
    std::size_t lead = 0;
    while (lead < most && m_arrived[lead] == m_request[lead]) ++lead;
    return lead;
}

bool LineInput::requestCouldBeItsOwnReply() const {
    // A write reply is the request's copy. A one-register read of register 2 (a count of
    // 2 bytes where the register number stands) reads the same as a reply holding 1.
    if (m_request[1] != kReadRegisters) return true;
    const unsigned reg = unsigned{m_request[2]} << 8 | m_request[3];
    const unsigned count = unsigned{m_request[4]} << 8 | m_request[5];
    return reg == 2 * count;
}

void LineInput::classify() {
    m_echoStripped = false;
    m_echoCorrupted = false;
    if (!m_pending || m_echo == LineEcho::Plain) return;
    const std::size_t lead = matchingLead();
    const bool whole = lead == kEchoLength;
    const bool diverged = lead < std::min(m_arrived.size(), kEchoLength);
    if (m_echo == LineEcho::Echoes) {
        m_echoCorrupted = diverged;
        m_echoStripped = whole;
        return;
    }
    // Not known yet. Anything that is not our request whole is taken as a plain line's
    // reply for now; the check decides.
    if (!whole) return;
    if (m_request[1] == kReadRegisters) {
        if (requestCouldBeItsOwnReply()) return;
        m_echo = LineEcho::Echoes;
        m_learntNow = true;
        m_echoStripped = true;
        return;
    }
    // A write: its first copy is held back; a second copy behind it shows the echo.
    m_echoStripped = true;
    if (m_arrived.size() >= 2 * kEchoLength &&
        std::equal(m_request.begin(), m_request.end(), m_arrived.begin() + kEchoLength)) {
        m_echo = LineEcho::Echoes;
        m_learntNow = true;
    }
}

std::size_t LineInput::mostKept() const {
    // A read of N registers is answered with 2N + 6 bytes, a write with its 8-byte echo.
    const std::size_t count = std::size_t{m_request[4]} << 8 | m_request[5];
    const std::size_t reply = m_request[1] == kReadRegisters ? 2 * count + 6 : kEchoLength;
    return kEchoLength + reply + kMostKeptBeyondReply;
}

void LineInput::collect() {
    // A port that went away still hands over what had arrived before.
    if (m_port.bytesWaiting() > 0) {
        const Bytes in = m_port.readAll();
        m_arrivedCount += in.size();
        // A flood is counted, not kept.
        const std::size_t most = mostKept();
        const std::size_t room = most - std::min(m_arrived.size(), most);
        m_arrived.insert(m_arrived.end(), in.begin(),
                         in.begin() + static_cast<long>(std::min(room, in.size())));
    }
}

Bytes LineInput::takeOutside() {
    Bytes out;
    if (m_pending) {
        collect();
        classify();
        const bool skipEcho =
            (m_echoStripped || m_echoCorrupted) && m_arrived.size() >= kEchoLength;
        out.assign(m_arrived.begin() + (skipEcho ? static_cast<long>(kEchoLength) : 0),
                   m_arrived.end());
        m_pending = false;
        m_arrived.clear();
        m_arrivedCount = 0;
        m_echoStripped = false;
        m_echoCorrupted = false;
        return out;
    }
    if (m_port.bytesWaiting() > 0) out = m_port.readAll();
    return out;
}

Bytes LineInput::peekReply() {
    collect();
    classify();
    const std::size_t skip =
        (m_echoStripped || m_echoCorrupted) && m_arrived.size() >= kEchoLength ? kEchoLength : 0;
    if (m_echo == LineEcho::Echoes && skip == 0) return {};  // the echo is still arriving
    return Bytes(m_arrived.begin() + static_cast<long>(skip), m_arrived.end());
}

void LineInput::dropReplyBytes(std::size_t n) {
    const std::size_t skip =
        (m_echoStripped || m_echoCorrupted) && m_arrived.size() >= kEchoLength ? kEchoLength : 0;
    const std::size_t drop = std::min(n, m_arrived.size() - skip);
    m_arrived.erase(m_arrived.begin() + static_cast<long>(skip),
                    m_arrived.begin() + static_cast<long>(skip + drop));
    m_arrivedCount -= std::min(m_arrivedCount, drop);
}

void LineInput::keepReplyBytes(std::size_t n) {
    const std::size_t skip =
        (m_echoStripped || m_echoCorrupted) && m_arrived.size() >= kEchoLength ? kEchoLength : 0;
    if (m_arrived.size() <= skip + n) return;
    const std::size_t drop = m_arrived.size() - skip - n;
    m_arrived.resize(skip + n);
    m_arrivedCount -= std::min(m_arrivedCount, drop);
}

int LineInput::replyBytesWaiting() {
    if (m_echo == LineEcho::Plain) {
        return static_cast<int>(m_arrived.size()) + m_port.bytesWaiting();
    }
    collect();
    classify();
    const auto size = static_cast<int>(m_arrived.size());
    const auto echo = static_cast<int>(kEchoLength);
    if (m_echoStripped || m_echoCorrupted) return std::max(size - echo, 0);
    if (m_echo == LineEcho::Echoes) return 0;  // the echo is still arriving
    return size;
}

Bytes LineInput::takeReply() {
    collect();
    classify();
    m_pending = false;
    const bool skipEcho = (m_echoStripped || m_echoCorrupted) && m_arrived.size() >= kEchoLength;
    return Bytes(m_arrived.begin() + (skipEcho ? static_cast<long>(kEchoLength) : 0),
                 m_arrived.end());
}

void LineInput::replyAccepted() {
    if (m_echo == LineEcho::Unknown && !m_echoStripped && !requestCouldBeItsOwnReply()) {
        m_echo = LineEcho::Plain;
    }
}

Bytes LineInput::echoTaken() const {
    if (!m_echoStripped && !m_echoCorrupted) return {};
    return Bytes(m_arrived.begin(),
                 m_arrived.begin() + static_cast<long>(std::min(m_arrived.size(), kEchoLength)));
}

}  // namespace veltrane::link
