#include "link/reply_ledger.h"

#include <algorithm>
#include <span>

#include "link/crc.h"

namespace veltrane::link {

namespace {

constexpr std::size_t kWriteReplyLength = 8;
// A standard Modbus exception reply: address, function + 128, code, CRC.
constexpr std::size_t kExceptionLength = 5;
constexpr std::size_t kMostReadRegisters = 256;
// Far more than a transaction's copies and its fence: the link never owes more than the
// copies of two questions. A line that loses this many is not waited for any longer.
constexpr std::size_t kMostOwed = 256;
// Requests remembered for telling the line's echo of one of them.
constexpr std::size_t kRecentRequests = 16;
// The fences: registers 64 to 75 all belong to the drive's anti-resonance settings, so any
// count from 3 to 12 reads only registers the drive has; // registers 0 and 1 (the current-loop gains) first, which every drive answers.
struct FenceRead {
    std::uint16_t reg;
    std::uint16_t count;
};
constexpr FenceRead kFences[] = {{0, 2},  {64, 3}, {64, 4}, {64, 5},  {64, 6},
                                 {64, 7}, {64, 8}, {64, 9}, {64, 10}, {64, 11}, {64, 12}};

bool crcCloses(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) return false;
    const auto crc = ComputeCrc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == crc[0] && frame[frame.size() - 1] == crc[1];
}

}  // namespace

std::size_t ReplyLedger::replyLengthOf(const RequestFrame& frame) {
    if (frame[1] != kReadRegisters) return kWriteReplyLength;
    const std::size_t count = std::size_t{frame[4]} << 8 | frame[5];
    return 2 * count + 6;
}

bool canAnswer(const RequestFrame& request, const Bytes& reply) {
    if (reply.size() < 2 || reply[0] != request[0]) return false;
    if (reply[1] == (request[1] | 0x80)) return reply.size() == kExceptionLength;
    if (reply[1] != request[1]) return false;
    if (reply.size() != ReplyLedger::replyLengthOf(request)) return false;
    // A write is answered by its own copy; a read by its count of values.
    if (request[1] == kWriteRegister) return std::equal(request.begin(), request.end(), reply.begin());
    if (request[1] == kReadRegisters) {
        const std::size_t count = std::size_t{request[4]} << 8 | request[5];
        return (std::size_t{reply[2]} << 8 | reply[3]) == 2 * count;
    }
    return true;
}

void ReplyLedger::sent(const RequestFrame& frame, std::uint64_t nowUs) {
    if (m_owed.size() >= kMostOwed) m_owed.pop_front();
    m_owed.push_back({frame, replyLengthOf(frame), nowUs});
    m_recentRequests.push_back(frame);
    if (m_recentRequests.size() > kRecentRequests) m_recentRequests.pop_front();
}

void ReplyLedger::answered(const RequestFrame& frame, std::uint64_t nowUs) {
    // The drive answers in order: whatever was asked before this copy is settled.
    refused(frame);
    m_lastAnswered = frame;
    m_lastAnsweredUs = nowUs;
}

void ReplyLedger::refused(const RequestFrame& frame) {
    const auto copy = std::find_if(m_owed.begin(), m_owed.end(),
                                   [&frame](const Owed& o) { return o.frame == frame; });
    if (copy != m_owed.end()) m_owed.erase(m_owed.begin(), copy + 1);
}

bool ReplyLedger::cutFromAnotherAnswer(const RequestFrame& request, const Bytes& reply) {
    if (request[1] != kReadRegisters || reply.size() < 4 || reply[1] != kReadRegisters) {
        return false;
    }
    const std::size_t named = frameLength(reply);
    return named != 0 && named != replyLengthOf(request);
}

std::size_t ReplyLedger::frameLength(const Bytes& bytes) {
    if (bytes.empty() || bytes[0] != kDeviceAddress) return 0;
    if (bytes.size() < 2) return 2;  // more to come
    const std::uint8_t function = bytes[1];
    if (function & 0x80) return kExceptionLength;
    if (function == kWriteRegister) return kWriteReplyLength;
    if (function != kReadRegisters) return 0;
    if (bytes.size() < 4) return 4;
    const std::size_t count = std::size_t{bytes[2]} << 8 | bytes[3];
    // The drive serves reads of 256 registers at most: a longer count is no frame of its.
    if (count > 2 * kMostReadRegisters) return 0;
    return count + 6;
}

std::size_t ReplyLedger::echoLead() const {
    const std::size_t n = std::min(m_partial.size(), kWriteReplyLength);
    for (const RequestFrame& r : m_recentRequests) {
        // A write's echo and its answer are the same bytes: that is taken as the drive's
        // answer, not the line's copy.
        if (r[1] == kWriteRegister) continue;
        if (std::equal(m_partial.begin(), m_partial.begin() + static_cast<long>(n), r.begin())) {
            return n;
        }
    }
    return 0;
}

std::optional<std::size_t> ReplyLedger::owedAnsweredBy(const Bytes& reply) const {
    for (std::size_t i = 0; i < m_owed.size(); ++i) {
        if (canAnswer(m_owed[i].frame, reply)) return i;
    }
    return std::nullopt;
}

std::size_t ReplyLedger::partialFrameLacks() const {
    if (m_partial.empty()) return 0;
    const std::size_t length = frameLength(m_partial);
    return length > m_partial.size() ? length - m_partial.size() : 0;
}

std::vector<ReplyLedger::SetAside> ReplyLedger::arrivedOutside(const Bytes& bytes,
                                                               std::uint64_t nowUs) {
    std::vector<SetAside> told;
    // Held frames never grow past the longest reply the drive sends (518 bytes).
    m_partial.insert(m_partial.end(), bytes.begin(), bytes.end());
    while (!m_partial.empty()) {
        // The line's copy of one of our reads comes ahead of anything else: a read request
        // makes no good reply, so it is told apart before the frame is looked for.
        if (const std::size_t lead = echoLead(); lead > 0) {
            if (lead < kWriteReplyLength) break;  // the rest of the copy is on its way
            Bytes echo(m_partial.begin(), m_partial.begin() + static_cast<long>(lead));
            m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<long>(lead));
            told.push_back({Kind::Echo, std::move(echo), true, {}, 0});
            continue;
        }
        const std::size_t length = frameLength(m_partial);
        if (length != 0 && length > m_partial.size()) break;  // the rest is on its way
        const bool frame =
            length != 0 && crcCloses(std::span<const std::uint8_t>(m_partial.data(), length));
        if (!frame) {
            // Nothing of the drive's: all of it goes, told once.
            told.push_back({Kind::Unowed, std::move(m_partial), false, {}, 0});
            m_partial.clear();
            break;
        }
        Bytes reply(m_partial.begin(), m_partial.begin() + static_cast<long>(length));
        m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<long>(length));
        if (const std::optional<std::size_t> i = owedAnsweredBy(reply)) {
            const Owed owed = m_owed[*i];
            m_owed.erase(m_owed.begin(), m_owed.begin() + static_cast<long>(*i) + 1);
            told.push_back({Kind::Late, std::move(reply), true, owed.frame,
                            nowUs >= owed.sentUs ? nowUs - owed.sentUs : 0});
            continue;
        }
        if (m_lastAnswered && canAnswer(*m_lastAnswered, reply)) {
            told.push_back({Kind::Doubled, std::move(reply), true, *m_lastAnswered,
                            nowUs >= m_lastAnsweredUs ? nowUs - m_lastAnsweredUs : 0});
            continue;
        }
        told.push_back({Kind::Unowed, std::move(reply), true, {}, 0});
    }
    return told;
}

namespace {

bool confusable(const ReplyLedger::Owed& owed, const RequestFrame& question) {
    return owed.frame != question && owed.frame[1] == kReadRegisters &&
           question[1] == kReadRegisters &&
           owed.replyLength == ReplyLedger::replyLengthOf(question);
}

}  // namespace

bool ReplyLedger::owesConfusable(const RequestFrame& question) const {
    return std::any_of(m_owed.begin(), m_owed.end(),
                       [&question](const Owed& o) { return confusable(o, question); });
}

std::uint64_t ReplyLedger::latestSentOfConfusable(const RequestFrame& question) const {
    std::uint64_t latest = 0;
    for (const Owed& o : m_owed) {
        if (confusable(o, question)) latest = std::max(latest, o.sentUs);
    }
    return latest;
}

bool ReplyLedger::owesOtherThan(const RequestFrame& question) const {
    return std::any_of(m_owed.begin(), m_owed.end(),
                       [&question](const Owed& o) { return o.frame != question; });
}

bool ReplyLedger::answersOtherThan(const RequestFrame& question, const Bytes& reply) const {
    if (canAnswer(question, reply)) return false;
    return std::any_of(m_owed.begin(), m_owed.end(), [&](const Owed& o) {
        return o.frame != question && canAnswer(o.frame, reply);
    });
}

std::size_t ReplyLedger::completeFrameLength(const Bytes& bytes) {
    const std::size_t length = frameLength(bytes);
    if (length == 0 || length > bytes.size()) return 0;
    return crcCloses(std::span<const std::uint8_t>(bytes.data(), length)) ? length : 0;
}

RequestFrame ReplyLedger::fence(const RequestFrame& question) const {
    for (const FenceRead& read : kFences) {
        const BuiltRequest built = BuildRequest(kDeviceAddress, kReadRegisters,
                                                static_cast<float>(read.reg),
                                                static_cast<float>(read.count));
        const RequestFrame frame = *built.frame;
        const std::size_t length = replyLengthOf(frame);
        const bool distinct =
            length != replyLengthOf(question) &&
            std::none_of(m_owed.begin(), m_owed.end(), [&](const Owed& o) {
                return o.frame != frame && o.replyLength == length;
            });
        if (distinct) return frame;
    }
    // Owed reads of every count at once: cannot happen, since only the copies of a few
    // questions are ever owed. The first fence serves.
    return *BuildRequest(kDeviceAddress, kReadRegisters, 0.0F, 2.0F).frame;
}

void ReplyLedger::clear() {
    m_owed.clear();
    m_lastAnswered.reset();
    m_lastAnsweredUs = 0;
    m_recentRequests.clear();
    m_partial.clear();
}

}  // namespace veltrane::link
