#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QSerialPort>

#include "link/device_port.h"

namespace veltrane::link {

// The link's port on a real serial line.
//
// Qt moves received bytes into QSerialPort's buffer only while events are processed, so
// bytesWaiting() first takes in whatever the system already holds. When a USB adapter is
// pulled, Qt floods ReadError while isOpen() stays true: the first ReadError, WriteError or
// ResourceError closes the port and is reported once; from then on every transaction fails
// cleanly as on a closed port.
class QtSerialPort final : public QObject, public DevicePort {
    Q_OBJECT
public:
    // resolve maps the dialog's port number to a device name (resolvePortDevice by default).
    explicit QtSerialPort(PortResolver resolve = {}, QObject* parent = nullptr);
    ~QtSerialPort() override;

    OpenResult openDevice(const PortTarget& target) override;
    void close() override;
    bool isOpen() const override;
    void discardOutput() override;
    void discardInput() override;
    int bytesWaiting() override;
    Bytes readAll() override;
    void write(const Bytes& bytes) override;
    // Sleeps on the port itself, woken by the first byte that arrives; window events are
    // handled at least every 10 ms meanwhile.
    bool waitForInput(WaitHost& host, std::uint64_t deadlineUs) override;

    // The device the last open() used.
    QString deviceName() const;
    // "the port went away (adapter unplugged?): Input/output error" once the line went away
    // under the open port; empty after open() and close().
    QString lossReason() const override { return m_lossReason; }
    // Linux: the sysfs latency timer of the adapter, and low-latency mode on the open handle.
    AdapterLatency adapterLatency(bool lower) override;

Q_SIGNALS:
    // The line went away under an open port (adapter pulled); emitted once per open.
    void lost(const QString& reason);

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    bool m_lostReported = false;
    QString m_lossReason;
    QString m_device;  // as opened, a /dev/serial/by-id name kept
};

}  // namespace veltrane::link
