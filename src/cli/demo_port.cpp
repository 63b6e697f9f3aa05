/*
 * Passes each serial port call to a simulated port, after moving its clock up to real time, except
 * for close and isOpen.
 */
#include "cli/demo_port.h"

namespace veltrane::cli {

DemoPort::DemoPort() {
    m_elapsed.start();
}

void DemoPort::catchUp() {
    const auto nowUs = static_cast<std::uint64_t>(m_elapsed.nsecsElapsed() / 1000);
    // The clock is moved forward only; the test also keeps the unsigned difference from wrapping.
    // At 5000 us elapsed and 4200 on the clock it advances by 800.
    if (nowUs > m_clock.nowUs()) m_clock.advanceUs(nowUs - m_clock.nowUs());
}

link::OpenResult DemoPort::open(int portNumber, const QString& settings) {
    catchUp();
    return m_port.open(portNumber, settings);
}

void DemoPort::close() {
    m_port.close();
}

bool DemoPort::isOpen() const {
    return m_port.isOpen();
}

void DemoPort::discardOutput() {
    catchUp();
    m_port.discardOutput();
}

void DemoPort::discardInput() {
    catchUp();
    m_port.discardInput();
}

int DemoPort::bytesWaiting() {
    catchUp();
    return m_port.bytesWaiting();
}

link::Bytes DemoPort::readAll() {
    catchUp();
    return m_port.readAll();
}

void DemoPort::write(const link::Bytes& bytes) {
    catchUp();
    m_port.write(bytes);
}

}  // namespace veltrane::cli
