#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include <QtGlobal>

class QThread;

namespace veltrane::testing {

// How a slow network delays each chunk of bytes, one way: a fixed delay plus a jitter drawn
// uniformly from [-jitterMs, +jitterMs], from a generator seeded with seed.
struct RelayDelays {
    int oneWayMs = 0;
    int jitterMs = 0;
    std::uint32_t seed = 1;
};

// When the chunks of one direction leave: each its delay after it came, but never before the
// chunk before it, so the jitter never reorders bytes. The same seed and stream give the same
// delays, chunk by chunk.
class DelaySchedule {
public:
    // stream tells the directions and connections of one relay apart.
    DelaySchedule(const RelayDelays& delays, std::uint64_t stream);
    // The moment a chunk that came at arrivedUs leaves (the same clock, in microseconds).
    std::int64_t leaveAtUs(std::int64_t arrivedUs);

private:
    std::mt19937_64 m_random;
    std::uniform_int_distribution<std::int64_t> m_jitterUs;
    std::int64_t m_oneWayUs;
    std::int64_t m_lastUs;
};

// A TCP relay on 127.0.0.1 in front of a server on 127.0.0.1 (ser2net, a scripted server): a
// slow network, a VPN or a cellular link, between the tool and a device server. Each client
// that connects gets a connection of its own to the target; bytes go both ways, each chunk
// delayed by DelaySchedule, and a close follows the bytes before it as late.
//
// The relay runs in a thread with its own event loop, so it keeps forwarding while the test
// blocks: in a real program it starts (QProcess::waitForFinished) or in the link's own waits.
//
//     DelayingRelay relay(ser2netPort, {.oneWayMs = 700, .jitterMs = 100, .seed = 1});
//     runCli({"--port", QStringLiteral("tcp://127.0.0.1:%1").arg(relay.port()), "read"});
class DelayingRelay {
public:
    DelayingRelay(quint16 targetPort, const RelayDelays& delays);
    ~DelayingRelay();
    DelayingRelay(const DelayingRelay&) = delete;
    DelayingRelay& operator=(const DelayingRelay&) = delete;

    // The port it listens on; 0 if it could not listen.
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};

}  // namespace veltrane::testing
