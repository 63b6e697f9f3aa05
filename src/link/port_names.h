#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace veltrane::link {

// The connection dialog lists "COM1".."COM12". A number becomes a system device here:
//  1. the environment variable VELTRANE_COM<n> (VELTRANE_COM1=/dev/ttyUSB0), when set;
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

}  // namespace veltrane::link
