#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "link/crc.h"
#include "link/serial_port.h"
#include "link/virtual_clock.h"

namespace veltrane::testing {

// A port whose replies the test writes: each complete request is answered by the next
// scripted reply, or by a correct answer when the script is empty. Replies arrive whole
// after a delay on the virtual clock. Records every request with its time.
class ScriptedPort final : public link::SerialPort {
public:
    struct Reply {
        link::Bytes bytes;
        std::uint64_t delayUs = 2000;
    };
    struct Request {
        std::uint64_t timeUs;
        link::Bytes bytes;
    };

    explicit ScriptedPort(link::VirtualClock& clock) : m_clock(clock) {}

    link::OpenResult open(int, const QString&) override {
        m_open = true;
        return {true, {}, {}};
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void discardOutput() override { m_partial.clear(); }
    void discardInput() override {
        arrive();
        m_received.clear();
    }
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
    void write(const link::Bytes& bytes) override {
        if (!m_open) return;
        ++writeCalls;
        m_partial.insert(m_partial.end(), bytes.begin(), bytes.end());
        if (m_partial.size() < 8) return;
        requests.push_back({m_clock.nowUs(), m_partial});
        if (onRequest) onRequest(m_partial);
        Reply reply = script.empty() ? Reply{correctReply(m_partial)} : script.front();
        if (!script.empty()) script.pop_front();
        if (!reply.bytes.empty()) {
            // Replies arrive by their time, even one that overtakes a late one.
            const Pending pending{m_clock.nowUs() + reply.delayUs, reply.bytes};
            m_pending.insert(std::upper_bound(m_pending.begin(), m_pending.end(), pending.atUs,
                                              [](std::uint64_t t, const Pending& p) {
                                                  return t < p.atUs;
                                              }),
                             pending);
        }
        m_partial.clear();
    }

    // Bytes that arrive at atUs whatever is asked: a late answer the script's order cannot
    // express.
    void arriveAt(std::uint64_t atUs, const link::Bytes& bytes) {
        const Pending pending{atUs, bytes};
        m_pending.insert(std::upper_bound(m_pending.begin(), m_pending.end(), pending.atUs,
                                          [](std::uint64_t t, const Pending& p) {
                                              return t < p.atUs;
                                          }),
                         pending);
    }

    // Runs the virtual clock exactly to the next reply's arrival or the deadline.
    bool waitForInput(link::WaitHost& host, std::uint64_t deadlineUs) override {
        arrive();
        const std::size_t before = m_received.size();
        for (;;) {
            arrive();
            if (m_received.size() > before) return true;
            const std::uint64_t now = host.microsecondCount();
            if (!m_open || now >= deadlineUs) return false;
            std::uint64_t sleepUs = deadlineUs - now;
            if (!m_pending.empty() && m_pending.front().atUs > m_clock.nowUs()) {
                sleepUs = std::min(sleepUs, m_pending.front().atUs - m_clock.nowUs());
            }
            host.processEventsUs(sleepUs);
        }
    }

    // The answer a healthy drive gives: an echo for a write, zeros for a read.
    static link::Bytes correctReply(const link::Bytes& request) {
        link::Bytes reply;
        if (request[1] == 6) {
            reply = request;
        } else {
            const int n = request[4] * 256 + request[5];
            reply = {request[0], 3, static_cast<std::uint8_t>((2 * n) >> 8),
                     static_cast<std::uint8_t>((2 * n) & 0xFF)};
            reply.resize(4 + 2 * n, 0);
            const auto crc = link::ComputeCrc16(reply);
            reply.push_back(crc[0]);
            reply.push_back(crc[1]);
        }
        return reply;
    }

    std::deque<Reply> script;
    std::vector<Request> requests;
    int writeCalls = 0;
    std::function<void(const link::Bytes&)> onRequest;

private:
    struct Pending {
        std::uint64_t atUs;
        link::Bytes bytes;
    };
    void arrive() {
        while (!m_pending.empty() && m_pending.front().atUs <= m_clock.nowUs()) {
            m_received.insert(m_received.end(), m_pending.front().bytes.begin(),
                              m_pending.front().bytes.end());
            m_pending.pop_front();
        }
    }

    link::VirtualClock& m_clock;
    bool m_open = true;
    link::Bytes m_partial;
    link::Bytes m_received;
    std::deque<Pending> m_pending;
};

}  // namespace veltrane::testing
