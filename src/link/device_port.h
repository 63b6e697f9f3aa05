#pragma once

#include <functional>

#include <QString>

#include "link/port_settings.h"
#include "link/serial_port.h"

namespace veltrane::link {

// Maps the dialog's port number to a device, or to a device server's address.
using PortResolver = std::function<QString(int)>;

// What an open asks of a port binding: the device the port number resolved to and the
// settings string read.
struct PortTarget {
    QString device;
    PortSettings settings;
};

// The connection dialog's port number and settings string ("38400,n,8,2") made into a
// target. target.device is what the number resolved to, also when the open cannot go on; the
// result says why not, in the same words for every binding (bad settings before a number
// with no device).
OpenResult resolvePortTarget(int portNumber, const QString& settings, const PortResolver& resolve,
                             PortTarget& target);

// A port binding that opens a device by name with settings already read: the system's
// serial port and the device server. open() by number resolves and reads once, here, for
// every binding; the port that picks a binding by name (LinePort) resolves itself and calls
// openDevice().
class DevicePort : public SerialPort {
public:
    // resolve maps the dialog's port number to a device (resolvePortDevice by default).
    explicit DevicePort(PortResolver resolve = {});

    // Closes the port, resolves and reads the settings, then openDevice().
    OpenResult open(int portNumber, const QString& settings) final;
    // Opens target.device (never empty) with target.settings, closing the port first.
    virtual OpenResult openDevice(const PortTarget& target) = 0;

private:
    PortResolver m_resolve;
};

}  // namespace veltrane::link
