#pragma once

#include <QElapsedTimer>

#include "link/serial_port.h"
#include "link/virtual_clock.h"
#include "sim/sim_port.h"

namespace veltrane::cli {

// --demo: the simulated drive in the same process, on the real clock. The simulated line
// keeps its own clock, which is moved up to the time that has really passed before every
// look at the line, so replies arrive when a drive's would.
class DemoPort final : public link::SerialPort {
public:
    DemoPort();

    link::OpenResult open(int portNumber, const QString& settings) override;
    void close() override;
    bool isOpen() const override;
    void discardOutput() override;
    void discardInput() override;
    int bytesWaiting() override;
    link::Bytes readAll() override;
    void write(const link::Bytes& bytes) override;

    sim::DriveModel& model() { return m_port.model(); }

private:
    void catchUp();

    QElapsedTimer m_elapsed;
    link::VirtualClock m_clock;
    sim::SimPort m_port{m_clock};
};

}  // namespace veltrane::cli
