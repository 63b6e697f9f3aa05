#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace veltrane::link {

// Port numbers: the connection dialog's twelve ("COM1".."COM12"), then every number Windows
// gives its COM ports (an adapter on COM17 is common).
inline constexpr int kDialogPortCount = 12;
inline constexpr int kHighestPortNumber = 256;

// A number becomes a system device here:
//  1. the environment variable VELTRANE_COM<n> (VELTRANE_COM1=/dev/ttyUSB0), when set; it
//     may name a device server too (VELTRANE_COM2=rfc2217://192.168.1.20:4001);
//  2. on Windows "COM<n>";
//  3. elsewhere the n-th serial device the system lists, USB adapters first (by their
//     /dev/serial/by-id name where present), then the rest by name.
// Any number 1..256 resolves this way. Empty when there is no such device.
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

// "17" and "COM17" (any case, blanks around): a port number as the user writes it.
struct PortNumberText {
    bool comName = false;  // it starts with COM
    bool number = false;   // the rest is a whole number
    int value = 0;         // that number, when there is one
};
PortNumberText readPortNumber(const QString& text);

// A port the system has, with the number that reaches it (--port N, the dialog's "COMn");
// number 0 when no number does (its number is set to another device).
struct NumberedPort {
    int number = 0;
    SerialDeviceDetails details;
};
// listed: the system's devices in the order of step 3; windowsNames: numbers come from the
// names ("COM17" is 17) instead of the order; configured: the VELTRANE_COM<n> device of n,
// empty when unset. Ordered by number, those without one last.
std::vector<NumberedPort> numberPorts(const std::vector<SerialDeviceDetails>& listed,
                                      bool windowsNames,
                                      const std::function<QString(int)>& configured);
// The same for this system's ports and environment.
std::vector<NumberedPort> numberedPorts();

// How a port is shown to the user: the device, and what the system calls the adapter with
// its USB ids where it knows them ("COM17 — USB Serial Port (COM17), USB 0403:6001").
QString describeNumberedPort(const NumberedPort& port);

// A port as the user names it on a command line: a number 1..256 (resolved as above),
// "COM<n>" (the same number), a device path or a device server's address
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT"; see network_address.h). Empty, with error set,
// when the text names no device.
QString resolvePortArgument(const QString& text, QString* error = nullptr);

}  // namespace veltrane::link
