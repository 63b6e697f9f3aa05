/*
 * Plays a serial line to a simulated drive in virtual time: bytes get arrival times, and nothing
 * runs in the background. write() feeds each byte to the framer, hands a completed request to the
 * model and has schedule() queue the reply. settle() later moves what the clock has reached into
 * the received bytes, so the methods that read, count, drop or wait for input call it first.
 * Finished replies join the traffic separately, when traffic() is called or the line drops.
 */
#include "sim/sim_port.h"

#include <algorithm>

#include "sim/line_timing.h"

namespace veltrane::sim {

namespace {

// Keeps the records sorted by end time; a record with the same time as others goes after them, so
// ties stay in insertion order.
void insertByTime(std::vector<FrameRecord>& records, FrameRecord record) {
    const auto at =
        std::upper_bound(records.begin(), records.end(), record.timeUs,
                         [](std::uint64_t t, const FrameRecord& r) { return t < r.timeUs; });
    records.insert(at, std::move(record));
}

}  // namespace

SimPort::SimPort(link::VirtualClock& clock) : m_clock(clock) {}

std::uint64_t SimPort::byteUs(std::uint64_t bytes) const {
    return lineTimeUs(bytes, m_baud);
}

link::OpenResult SimPort::open(int portNumber, const QString& settings) {
    m_lastPort = portNumber;
    m_lastSettings = settings;
    if (!m_openFailure.isEmpty()) return {false, m_openFailure, {}};
    // Reopening first closes the old line, which cuts its unfinished replies at the present time.
    // A set open failure returns before this and leaves an open port as it was.
    if (m_open) close();
    bool ok = false;
    // The rate is the text before the first comma: "38400,n,8,2" gives 38400. Text that is not a
    // positive number falls back to kDriveBaud.
    const int baud = settings.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    m_baud = ok && baud > 0 ? baud : kDriveBaud;
    m_open = true;
    m_vanishAtUs.reset();
    m_received.clear();
    m_pending.clear();
    m_transmitterFreeUs = 0;
    m_floodBytes = 0;
    m_framer.reset();
    m_toDriveFreeUs = m_clock.nowUs();
    m_burstStartUs = m_toDriveFreeUs;
    m_burstBytes = 0;
    m_echoedBytes = 0;
    return {true, {}, {}};
}

void SimPort::close() {
    // Settling first lets a vanish time already passed cut the replies at that time, not at the
    // later time of this call.
    settle();
    if (m_open) dropLine(m_clock.nowUs());
    m_open = false;
    m_vanishAtUs.reset();
}

bool SimPort::isOpen() const {
    return m_open && !vanished();
}

bool SimPort::vanished() const {
    return m_vanishAtUs && m_clock.nowUs() >= *m_vanishAtUs;
}

void SimPort::discardOutput() {
    // A byte the tool writes is on the line at once: nothing waits to be sent.
}

void SimPort::discardInput() {
    // Without this, bytes already due would still sit in m_pending and turn up after the discard.
    settle();
    m_received.clear();
}

int SimPort::bytesWaiting() {
    settle();
    return static_cast<int>(m_received.size());
}

link::Bytes SimPort::readAll() {
    settle();
    link::Bytes out;
    out.swap(m_received);
    return out;
}

void SimPort::write(const link::Bytes& bytes) {
    settle();
    if (!m_open) return;
    for (std::uint8_t byte : bytes) {
        // Bytes written together go out back to back, timed from the start of the burst.
        if (m_clock.nowUs() >= m_toDriveFreeUs) {
            m_burstStartUs = m_clock.nowUs();
            m_burstBytes = 0;
        }
        // Counting from the burst's start keeps rounding from adding up: at 38400 baud eight bytes
        // take about 2292 us, while eight steps of 286 us would give 2288.
        const std::uint64_t arrives = m_burstStartUs + byteUs(++m_burstBytes);
        m_toDriveFreeUs = arrives;
        if (m_echo.on) putEcho(m_pending, arrives, echoedByte(m_echo, m_echoedBytes++, byte));
        auto frame = m_framer.push(byte, arrives);
        if (!frame) continue;
        FrameRecord request{arrives, true, frame->bytes, frame->byteTimesUs.front(),
                            frame->byteTimesUs};
        m_traffic.push_back(std::move(request));
        // The model is asked at once but told the later arrival time; the reply's bytes then wait
        // for the clock.
        schedule(m_model.handleRequest(frame->bytes, arrives), arrives);
    }
}

bool SimPort::waitForInput(link::WaitHost& host, std::uint64_t deadlineUs) {
    settle();
    // Bytes already waiting do not end the wait; only growth beyond this count does.
    const std::size_t before = m_received.size();
    for (;;) {
        if (!isOpen()) return false;
        settle();
        if (m_received.size() > before) return true;
        // The host's microseconds and the line's are the same clock from different origins.
        const std::uint64_t now = host.microsecondCount();
        if (now >= deadlineUs) return false;
        std::uint64_t sleepUs = deadlineUs - now;
        const std::uint64_t lineNow = m_clock.nowUs();
        // m_pending is in time order, so its front is the next arrival. The comparison also keeps
        // the unsigned subtraction from wrapping.
        if (!m_pending.empty() && m_pending.front().atUs > lineNow) {
            sleepUs = std::min(sleepUs, m_pending.front().atUs - lineNow);
        }
        if (m_vanishAtUs && *m_vanishAtUs > lineNow) {
            sleepUs = std::min(sleepUs, *m_vanishAtUs - lineNow);
        }
        host.processEventsUs(sleepUs);
    }
}

void SimPort::schedule(const ReplyPlan& plan, std::uint64_t requestEndUs) {
    if (plan.floodBytes > 0) {
        // A further flood requested while one is outstanding adds bytes but keeps the first one's
        // start time.
        if (m_floodBytes == 0) m_floodAtUs = requestEndUs + DriveModel::kReactionUs;
        m_floodBytes += plan.floodBytes;
    }
    ScheduledReply scheduled =
        scheduleReply(plan, requestEndUs, m_baud, m_transmitterFreeUs, m_pending);
    if (scheduled.vanishAtUs) m_vanishAtUs = scheduled.vanishAtUs;
    // Each copy of a reply is a frame of its own in the traffic.
    for (std::size_t f = 0; f < scheduled.frameStarts.size(); ++f) {
        // A frame ends where the next starts, the last at the end of the bytes: starts 0 and 7 in
        // 14 bytes give 0..6 and 7..13.
        const auto from = static_cast<std::ptrdiff_t>(scheduled.frameStarts[f]);
        const auto to = static_cast<std::ptrdiff_t>(f + 1 < scheduled.frameStarts.size()
                                                        ? scheduled.frameStarts[f + 1]
                                                        : scheduled.bytes.size());
        FrameRecord reply;
        reply.fromTool = false;
        reply.bytes.assign(scheduled.bytes.begin() + from, scheduled.bytes.begin() + to);
        reply.byteTimesUs.assign(scheduled.byteTimesUs.begin() + from,
                                 scheduled.byteTimesUs.begin() + to);
        reply.startUs = reply.byteTimesUs.front();
        reply.timeUs = reply.byteTimesUs.back();
        m_replying.push_back(std::move(reply));
    }
}

void SimPort::settle() {
    const std::uint64_t now = m_clock.nowUs();
    if (m_open && m_vanishAtUs && now >= *m_vanishAtUs) {
        // The vanish comes before the delivery below, so unread bytes are lost with the line.
        // m_vanishAtUs stays set, so vanished() keeps reporting the loss until the port is closed
        // or opened again.
        dropLine(*m_vanishAtUs);
        m_open = false;
    }
    auto due = m_pending.begin();
    while (due != m_pending.end() && due->atUs <= now) {
        m_received.push_back(due->byte);
        ++due;
    }
    m_pending.erase(m_pending.begin(), due);
    if (m_open && m_floodBytes > 0 && now >= m_floodAtUs) {
        for (; m_floodBytes > 0; --m_floodBytes) m_received.push_back(floodByte(m_floodSent++));
    }
}

void SimPort::dropLine(std::uint64_t atUs) {
    // What had crossed the line before it went stays in the traffic; the rest never comes.
    for (auto& reply : m_replying) {
        // Counts the bytes across by atUs: with times 100, 386 and 672 and a drop at 400, two stay
        // and the record ends at 386. A reply with none across leaves no record.
        std::size_t keep = 0;
        while (keep < reply.byteTimesUs.size() && reply.byteTimesUs[keep] <= atUs) ++keep;
        reply.bytes.resize(keep);
        reply.byteTimesUs.resize(keep);
        if (keep == 0) continue;
        reply.timeUs = reply.byteTimesUs.back();
        insertByTime(m_traffic, std::move(reply));
    }
    m_replying.clear();
    m_pending.clear();
    m_transmitterFreeUs = 0;
    m_received.clear();
    m_floodBytes = 0;
    m_framer.reset();
}

const std::vector<FrameRecord>& SimPort::traffic() const {
    const std::uint64_t now = m_clock.nowUs();
    // The stable partition keeps the unfinished replies in order. The returned reference is to the
    // live list, which later calls can change.
    auto done = std::stable_partition(m_replying.begin(), m_replying.end(),
                                      [now](const FrameRecord& r) { return r.timeUs <= now; });
    for (auto it = m_replying.begin(); it != done; ++it) insertByTime(m_traffic, std::move(*it));
    m_replying.erase(m_replying.begin(), done);
    return m_traffic;
}

std::vector<link::Bytes> SimPort::requests() const {
    std::vector<link::Bytes> out;
    for (const auto& record : traffic()) {
        if (record.fromTool) out.push_back(record.bytes);
    }
    return out;
}

}  // namespace veltrane::sim
