#pragma once

// The serial-port binding of this system: the Win32 communications API on Windows (Qt's
// serial-port module is not part of the Windows build), QSerialPort elsewhere. Both have the
// same shape: a DevicePort (openDevice, or open by number through a resolver in the
// constructor), deviceName() and the lost(reason) signal.

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "link/win32_serial_port.h"
#else
#include "link/qt_serial_port.h"
#endif

namespace veltrane::link {

#ifdef Q_OS_WIN
using SystemSerialPort = Win32SerialPort;
inline constexpr const char* kSystemSerialPortName = "Win32SerialPort";
#else
using SystemSerialPort = QtSerialPort;
inline constexpr const char* kSystemSerialPortName = "QtSerialPort";
#endif

}  // namespace veltrane::link
