#pragma once

#include <vector>

#include "link/port_names.h"

namespace veltrane::link {

// The serial devices as this system lists them: Qt's serial-port module with the
// /dev/serial/by-id names on Linux (qt_serial_devices.cpp), the registry and the device
// manager on Windows (win32_serial_devices.cpp). listSerialDevices() orders them.
std::vector<SerialDeviceDetails> systemSerialDevices();

}  // namespace veltrane::link
