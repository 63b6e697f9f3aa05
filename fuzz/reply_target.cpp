#include "reply_target.h"

#include <deque>

#include "link/drive_link.h"
#include "link/reply_ledger.h"
#include "link/virtual_clock.h"

namespace veltrane::fuzz {

namespace {

// Delivers the reply in two pieces: the first at once, the rest 70 ms later.
class FuzzPort final : public link::SerialPort {
public:
    FuzzPort(link::VirtualClock& clock, link::Bytes first, link::Bytes rest)
        : m_clock(clock), m_first(std::move(first)), m_rest(std::move(rest)) {}
    link::OpenResult open(int, const QString&) override { return {true, {}, {}}; }
    void close() override {}
    bool isOpen() const override { return true; }
    void discardOutput() override {}
    void discardInput() override {}
    int bytesWaiting() override {
        arrive();
        return static_cast<int>(m_received.size());
    }
    link::Bytes readAll() override {
        arrive();
        link::Bytes out;
        out.swap(m_received);
        return out;
    }
    void write(const link::Bytes&) override {
        if (m_sentAtUs == 0) m_sentAtUs = m_clock.nowUs() + 1;
    }

private:
    void arrive() {
        if (m_sentAtUs == 0) return;
        if (!m_first.empty()) {
            m_received.insert(m_received.end(), m_first.begin(), m_first.end());
            m_first.clear();
        }
        if (!m_rest.empty() && m_clock.nowUs() >= m_sentAtUs + 70000) {
            m_received.insert(m_received.end(), m_rest.begin(), m_rest.end());
            m_rest.clear();
        }
    }
    link::VirtualClock& m_clock;
    link::Bytes m_first;
    link::Bytes m_rest;
    link::Bytes m_received;
    std::uint64_t m_sentAtUs = 0;
};

}  // namespace

int runReplyTarget(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool write = (data[0] & 0x80) != 0;
    const float count = static_cast<float>((data[0] & 0x7F) % 100 + 1);
    const link::Bytes reply(data + 2, data + size);
    const std::size_t split = reply.empty() ? 0 : data[1] % (reply.size() + 1);
    // What the link knows of the line: not yet, plain, or repeating our requests.
    const auto known = static_cast<link::LineEcho>((data[1] >> 6) % 3);

    // The check alone, on the reply as it stands, against the request at register 0.
    {
        link::PendingRequest request;
        request.function = write ? link::kWriteRegister : link::kReadRegisters;
        request.fields = {
            1, request.function, 0, 0, 0, static_cast<std::uint8_t>(write ? 1.0F : count)};
        request.valueOrCount = write ? 1.0F : count;
        request.expectedReplyLength = static_cast<std::int16_t>(write ? 8 : 2 * count + 6);
        const link::ReplyCheck check = link::CheckReply(request, reply);
        if (check.accepted() && !write && check.words.size() != static_cast<std::size_t>(count)) {
            __builtin_trap();  // an accepted read always carries exactly the values asked for
        }
        if (!check.accepted() && !check.words.empty()) __builtin_trap();
    }
    // The whole receive path.
    link::LinkState state;
    state.BaudKilo = 38;
    link::VirtualClock clock;
    FuzzPort port(clock, link::Bytes(reply.begin(), reply.begin() + static_cast<long>(split)),
                  link::Bytes(reply.begin() + static_cast<long>(split), reply.end()));
    link::QuietListener listener;
    link::DriveLink driveLink(state, port, clock, listener);
    driveLink.lineOpened(known);
    if (write) {
        driveLink.write(0.0F, 1.0F, 1);
    } else {
        driveLink.read(0.0F, count, 1);
    }
    if (state.LinkFaultCount == 0 && !write &&
        state.ReadValues.size() != static_cast<std::size_t>(count)) {
        __builtin_trap();  // an accepted read always carries exactly the values asked for
    }
    // Unless the line is known to be plain, a write is answered only by a copy after the
    // request's own: a copy alone may be the line's echo.
    if (state.LinkFaultCount == 0 && write && known != link::LineEcho::Plain && reply.size() < 16) {
        __builtin_trap();
    }
    if (const auto& failure = driveLink.lastFailure()) link::describeFailure(*failure);
    // A second request: whatever the first left on the line is looked at before it goes out,
    // and bytes that came for nothing are placed or set aside, never taken.
    if (write) {
        driveLink.write(1.0F, 1.0F, 1);
    } else {
        driveLink.read(1.0F, count, 1);
    }
    // The ledger alone: the same bytes as arrivals outside a reply, in the two pieces, against
    // a lost copy of the request and a fence.
    link::ReplyLedger ledger;
    link::RequestFrame asked{};
    const link::BuiltRequest built =
        link::BuildRequest(1, write ? link::kWriteRegister : link::kReadRegisters, 0.0F,
                           write ? 1.0F : count);
    if (built.frame) asked = *built.frame;
    ledger.sent(asked, 0);
    ledger.sent(ledger.fence(asked), 700'000);
    std::size_t told = 0;
    for (const auto& aside :
         ledger.arrivedOutside(link::Bytes(reply.begin(), reply.begin() + static_cast<long>(split)), 750'000)) {
        told += aside.bytes.size();
    }
    for (const auto& aside :
         ledger.arrivedOutside(link::Bytes(reply.begin() + static_cast<long>(split), reply.end()), 800'000)) {
        told += aside.bytes.size();
    }
    // Every byte is told once or held as the start of a frame still coming, never more.
    if (told > reply.size() || (!ledger.holdsPartialFrame() && told != reply.size())) {
        __builtin_trap();
    }
    // A held frame is never longer than the longest reply of the drive's.
    if (ledger.partialFrameLacks() > 518) __builtin_trap();
    return 0;
}

}  // namespace veltrane::fuzz
