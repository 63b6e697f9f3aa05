#pragma once

#include <functional>

#include <QObject>

#include "link/device_port.h"

namespace veltrane::link {

// The link's port on a Windows COM port, on the Win32 communications API.
//
// Reads never block: the port's read time-outs are set to "return at once with what has
// arrived", bytesWaiting() asks the driver's input queue (ClearCommError) and readAll() takes
// exactly that. The link polls bytesWaiting() while it waits (SerialPort::waitForInput),
// which is what the drive's timing asks for; nothing waits on comm events (WaitCommEvent),
// which some serial drivers and Wine never complete.
//
// The first failed call on an open port (a pulled USB adapter makes every call fail) closes
// the port and is reported once through lost(); from then on every transaction fails cleanly
// as on a closed port.
class Win32SerialPort final : public QObject, public DevicePort {
    Q_OBJECT
public:
    // resolve maps the dialog's port number to a device name (resolvePortDevice by default):
    // "COM3", or a path such as "\\.\COM3".
    explicit Win32SerialPort(PortResolver resolve = {}, QObject* parent = nullptr);
    ~Win32SerialPort() override;

    OpenResult openDevice(const PortTarget& target) override;
    void close() override;
    bool isOpen() const override;
    void discardOutput() override;
    void discardInput() override;
    int bytesWaiting() override;
    Bytes readAll() override;
    void write(const Bytes& bytes) override;

    // The device the last open() used.
    QString deviceName() const;
    // "the port went away (adapter unplugged?): COM3: ReadFile: ..." once a call on the open
    // port failed; empty after open() and close().
    QString lossReason() const override { return m_lossReason; }
    // The FTDI driver's latency timer of this COM port, from the registry (read only).
    AdapterLatency adapterLatency(bool lower) override;

Q_SIGNALS:
    // The line went away under an open port (adapter pulled); emitted once per open.
    void lost(const QString& reason);

private:
    // Maps a failed call on the open port to the outcome: close, tell once.
    void fail(const QString& what, unsigned long error);

    void* m_handle;  // the port's HANDLE; INVALID_HANDLE_VALUE while closed
    QString m_device;
    bool m_lostReported = false;
    QString m_lossReason;
};

}  // namespace veltrane::link
