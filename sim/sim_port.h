#pragma once

#include <cstdint>
#include <vector>

#include "link/serial_port.h"
#include "link/virtual_clock.h"
#include "sim/drive_model.h"

namespace veltrane::sim {

struct FrameRecord {
    std::uint64_t timeUs = 0;  // when the frame's last byte crossed the line
    bool fromTool = false;     // true: request received by the drive; false: sent by it
    link::Bytes bytes;
};

// The simulated drive behind the port interface, on the virtual clock, for unit tests.
// Reply bytes arrive as a 38400-baud 8N2 line would deliver them (11 bits, about 286 us a
// byte), so bytesWaiting() depends on the virtual time.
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

    DriveModel& model() { return m_model; }
    void setFault(const FaultConfig& fault) { m_model.setFault(fault); }

    // Make open() fail as a missing port does.
    void setOpenFailure(const QString& reason) { m_openFailure = reason; }
    int lastOpenedPort() const { return m_lastPort; }
    QString lastSettings() const { return m_lastSettings; }

    // Everything that crossed the line, in order, with times.
    const std::vector<FrameRecord>& traffic() const { return m_traffic; }
    // The requests the drive received, in order.
    std::vector<link::Bytes> requests() const;
    void clearTraffic() { m_traffic.clear(); }

private:
    // ... implementation state
    link::VirtualClock& m_clock;
    DriveModel m_model;
    bool m_open = false;
    QString m_openFailure;
    int m_lastPort = 0;
    QString m_lastSettings;
    std::vector<FrameRecord> m_traffic;
    link::Bytes m_incoming;
    struct Pending {
        std::uint64_t atUs;
        std::uint8_t byte;
    };
    std::vector<Pending> m_pending;  // reply bytes not yet on the line
    link::Bytes m_received;          // bytes arrived, not read
};

}  // namespace veltrane::sim
