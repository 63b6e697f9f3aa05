#pragma once

#include <QString>

namespace veltrane::link {

// What names the device behind a port that went away, so that the same device is known when
// it comes back: the path it was opened by, its /dev/serial/by-id name (a USB adapter keeps
// it whatever ttyUSBn it gets), or on Windows its COM name.
struct PortIdentity {
    QString device;  // "/dev/ttyUSB0", "/tmp/qz318", "COM3"
    QString byId;    // "/dev/serial/by-id/usb-FTDI_..." pointing at device, or empty
};

// The identity of device as the system names it now (while it is there).
PortIdentity portIdentity(const QString& device, const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

// Whether the device is there again: its by-id name or its path (Windows: the COM port is
// listed). A device server's address is never "back" this way: its connection is opened anew
// from the connection dialog.
bool portIsBack(const PortIdentity& identity);

}  // namespace veltrane::link
