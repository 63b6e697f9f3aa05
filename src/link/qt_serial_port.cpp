#include "link/qt_serial_port.h"

#include "link/translation.h"

#include <algorithm>

#include "link/link_failure.h"
#include "link/port_names.h"

namespace veltrane::link {

namespace {

// What to tell the user about an open that failed, beyond the system's own words.
QString hintFor(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::PermissionError:
#ifdef Q_OS_WIN
            return translated("link", "Another program may hold the port.");
#else
            return translated(
                "link",
                "Permission denied: add your user to the 'dialout' group "
                "(sudo usermod -aG dialout $USER) and log in again, or close the program that "
                "holds the port.");
#endif
        case QSerialPort::DeviceNotFoundError:
            return translated("link", "Check that the USB adapter is plugged in.");
        case QSerialPort::OpenError:
            return translated("link", "Another program may hold the port.");
        default:
            return {};
    }
}

}  // namespace

QtSerialPort::QtSerialPort(PortResolver resolve, QObject* parent)
    : QObject(parent), DevicePort(std::move(resolve)) {
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
    // Qt stops taking bytes from the system once it holds this many.
    m_port.setReadBufferSize(static_cast<qint64>(kMostInputHeld));
}

QtSerialPort::~QtSerialPort() = default;

OpenResult QtSerialPort::openDevice(const PortTarget& target) {
    if (m_port.isOpen()) m_port.close();
    m_lossReason.clear();
    const QString& device = target.device;
    m_device = device;
    const PortSettings& parsed = target.settings;
    // Qt takes a name without a leading "/", "./" or "../" for one under /dev: a path
    // relative to the working directory (lines/drive1) is given as ./lines/drive1.
    const bool relativePath =
        device.contains(QLatin1Char('/')) && !device.startsWith(QLatin1Char('/')) &&
        !device.startsWith(QLatin1String("./")) && !device.startsWith(QLatin1String("../"));
    m_port.setPortName(relativePath ? QStringLiteral("./") + device : device);
    m_port.setBaudRate(parsed.baud);
    switch (parsed.parity) {
        case PortSettings::Parity::None:
            m_port.setParity(QSerialPort::NoParity);
            break;
        case PortSettings::Parity::Even:
            m_port.setParity(QSerialPort::EvenParity);
            break;
        case PortSettings::Parity::Odd:
            m_port.setParity(QSerialPort::OddParity);
            break;
    }
    m_port.setDataBits(static_cast<QSerialPort::DataBits>(parsed.dataBits));
    m_port.setStopBits(parsed.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_lostReported = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const auto error = m_port.error();
        OpenResult result{false, QStringLiteral("%1: %2").arg(device, m_port.errorString()),
                          hintFor(error)};
        m_port.clearError();
        return result;
    }
    return {true, {}, {}};
}

void QtSerialPort::close() {
    if (m_port.isOpen()) m_port.close();
    m_lossReason.clear();
}

bool QtSerialPort::isOpen() const {
    return m_port.isOpen();
}

void QtSerialPort::discardOutput() {
    if (m_port.isOpen()) m_port.clear(QSerialPort::Output);
}

void QtSerialPort::discardInput() {
    if (!m_port.isOpen()) return;
    m_port.clear(QSerialPort::Input);
    m_port.readAll();  // bytes Qt had already taken in
}

int QtSerialPort::bytesWaiting() {
    if (!m_port.isOpen()) return 0;
    // Qt moves received bytes into its buffer only while events run: take in what the
    // system holds now, without blocking.
    m_port.waitForReadyRead(0);
    if (!m_port.isOpen()) return 0;
    return static_cast<int>(m_port.bytesAvailable());
}

Bytes QtSerialPort::readAll() {
    if (!m_port.isOpen()) return {};
    const QByteArray data = m_port.readAll();
    return Bytes(data.begin(), data.end());
}

void QtSerialPort::write(const Bytes& bytes) {
    if (!m_port.isOpen()) return;
    m_port.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // The drive expects each byte on the line before the next: push it out now rather than
    // when the event loop next runs.
    m_port.flush();
}

bool QtSerialPort::waitForInput(WaitHost& host, std::uint64_t deadlineUs) {
    if (!m_port.isOpen()) return false;
    const qint64 before = m_port.bytesAvailable();
    for (;;) {
        host.processEventsUs(0);
        if (!m_port.isOpen()) return false;
        if (m_port.bytesAvailable() > before) return true;
        const std::uint64_t now = host.microsecondCount();
        if (now >= deadlineUs) return false;
        const std::uint64_t leftMs = (deadlineUs - now + 999) / 1000;
        if (m_port.waitForReadyRead(static_cast<int>(std::min<std::uint64_t>(leftMs, 10)))) {
            return true;
        }
    }
}

AdapterLatency QtSerialPort::adapterLatency(bool lower) {
    if (!m_port.isOpen()) return {};
    return linuxAdapterLatency(m_device, static_cast<int>(m_port.handle()), lower);
}

QString QtSerialPort::deviceName() const {
    return m_port.portName();
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::ResourceError: {
            // A pulled adapter floods these while the port claims to be open: close at the
            // first one and tell the user once.
            const QString reason = m_port.errorString();
            if (m_port.isOpen()) m_port.close();
            m_port.clearError();
            if (!m_lostReported) {
                m_lostReported = true;
                m_lossReason = portWentAwayText(reason);
                Q_EMIT lost(reason);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace veltrane::link
