#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace veltrane::link {

// The connection dialog lists "COM1".."COM12". A number becomes a system device here:
//  1. the environment variable VELTRANE_COM<n> (VELTRANE_COM1=/dev/ttyUSB0), when set; it
//     may name a device server too (VELTRANE_COM2=rfc2217://192.168.1.20:4001);
//  2. on Windows "COM<n>";
//  3. elsewhere the n-th serial device the system lists, USB adapters first (by their
//     /dev/serial/by-id name where present), then the rest by name.
// Empty when there is no such device.
QString resolvePortDevice(int portNumber);

// The ordering of step 3, apart so that tests can feed it a list.
struct SerialDeviceInfo {
    QString systemLocation;  // /dev/ttyUSB0
    QString byIdName;        // usb-FTDI_..., empty when the system has none
    bool usb = false;
};
QStringList orderSerialDevices(std::vector<SerialDeviceInfo> devices);

// A device with what the system says about it, for listing the ports.
struct SerialDeviceDetails {
    SerialDeviceInfo device;
    QString description;   // may be empty
    quint16 vendorId = 0;  // USB adapters only
    quint16 productId = 0;
};
// The serial devices the system lists, in the order of step 3.
std::vector<SerialDeviceDetails> listSerialDevices();

// A port as the user names it on a command line: a number 1..12 (resolved as above),
// "COM<n>" (the device of that name on Windows, the number n elsewhere), a device path or a
// device server's address ("tcp://HOST:PORT", "rfc2217://HOST:PORT"; see network_address.h).
// Empty, with error set, when the text names no device.
QString resolvePortArgument(const QString& text, QString* error = nullptr);

}  // namespace veltrane::link
