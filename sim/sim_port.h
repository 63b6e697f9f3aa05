#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/serial_port.h"
#include "link/virtual_clock.h"
#include "sim/drive_model.h"
#include "sim/line_echo.h"
#include "sim/reply_line.h"
#include "sim/request_framer.h"

namespace veltrane::sim {

struct FrameRecord {
    std::uint64_t timeUs = 0;  // when the frame's last byte crossed the line
    bool fromTool = false;     // true: request received by the drive; false: sent by it
    link::Bytes bytes;
    std::uint64_t startUs = 0;               // when its first byte had crossed the line
    std::vector<std::uint64_t> byteTimesUs;  // when each byte had crossed, in order
};

// The simulated drive behind the port interface, on the virtual clock, for unit tests.
// Reply bytes arrive as a 38400-baud 8N2 line would deliver them (11 bits, about 286 us a
// byte), so bytesWaiting() depends on the virtual time.
//
// The line runs at the rate of the settings the port was opened with ("38400,n,8,2"); the
// drive follows it. A byte the tool writes reaches the drive one byte time later; a request
// is complete when its eighth byte has arrived, and the drive answers DriveModel::kReactionUs
// after that, or once its earlier replies are out (the drive answers in the order it was
// asked, and a late reply holds up the ones after it). discardInput() drops the bytes that have
// arrived, as the system does; bytes still on their way arrive afterwards. discardOutput() has
// nothing to drop: a written byte is on the line at once.
class SimPort final : public link::SerialPort {
public:
    explicit SimPort(link::VirtualClock& clock);

    link::OpenResult open(int portNumber, const QString& settings) override;
    void close() override;
    bool isOpen() const override;
    void discardOutput() override;
    void discardInput() override;
    int bytesWaiting() override;
    link::Bytes readAll() override;
    void write(const link::Bytes& bytes) override;
    // Lets the virtual clock run exactly to the arrival of the next reply byte, or to the
    // deadline, whichever comes first.
    bool waitForInput(link::WaitHost& host, std::uint64_t deadlineUs) override;

    DriveModel& model() { return m_model; }
    void setFault(const FaultConfig& fault) { m_model.setFault(fault); }
    // The line hands every request back ahead of the reply (a two-wire RS-485 adapter).
    void setEcho(const EchoConfig& echo) { m_echo = echo; }

    // Make open() fail as a missing port does; an empty reason lets it succeed again.
    void setOpenFailure(const QString& reason) { m_openFailure = reason; }
    int lastOpenedPort() const { return m_lastPort; }
    QString lastSettings() const { return m_lastSettings; }
    // Whether the line went away under an open port (Fault::Vanish), as a pulled adapter.
    bool vanished() const;
    // Once it has, the port says so as a system port does.
    QString lossReason() const override {
        return vanished() ? QStringLiteral("the port went away (adapter unplugged?)") : QString();
    }

    // Everything that crossed the line, in order, with times. A reply appears once its last
    // byte is on the line.
    const std::vector<FrameRecord>& traffic() const;
    // The requests the drive received, in order.
    std::vector<link::Bytes> requests() const;
    void clearTraffic() { m_traffic.clear(); }

private:
    void settle();
    void schedule(const ReplyPlan& plan, std::uint64_t requestEndUs);
    void dropLine(std::uint64_t atUs);
    std::uint64_t byteUs(std::uint64_t bytes) const;

    link::VirtualClock& m_clock;
    DriveModel m_model;
    RequestFramer m_framer;
    bool m_open = false;
    int m_baud = 38400;
    QString m_openFailure;
    int m_lastPort = 0;
    QString m_lastSettings;
    std::optional<std::uint64_t> m_vanishAtUs;
    std::uint64_t m_toDriveFreeUs = 0;  // the tool's line is busy until then
    std::uint64_t m_burstStartUs = 0;   // bytes written back to back since then
    std::uint64_t m_burstBytes = 0;
    EchoConfig m_echo;
    std::uint64_t m_echoedBytes = 0;        // bytes the line handed back since it opened
    std::vector<LineByte> m_pending;        // reply bytes not yet arrived, by time
    std::uint64_t m_transmitterFreeUs = 0;  // the drive's last reply is out by then
    // A flood (Fault::Flood) arrives at once, when the drive would have begun its reply.
    std::uint64_t m_floodAtUs = 0;
    std::uint64_t m_floodBytes = 0;
    std::uint64_t m_floodSent = 0;  // flood bytes so far, for the noise pattern
    link::Bytes m_received;           // bytes arrived, not read
    // Replies whose last byte is not yet on the line; they join the traffic when it is.
    mutable std::vector<FrameRecord> m_replying;
    mutable std::vector<FrameRecord> m_traffic;
};

}  // namespace veltrane::sim
