#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "link/port_names.h"

namespace veltrane::link {

// What the Windows binding and port listing decide from names alone, apart from the Win32
// calls so that every build tests it.

// "COM3" -> "\\.\COM3", the form CreateFileW needs from COM10 on (and accepts below);
// a name that already is a device path ("\\.\COM3", "\\?\...") is kept.
QString windowsDevicePath(const QString& device);

// The USB vendor and product of a device from one of its hardware or instance ids:
// "USB\VID_0403&PID_6001&REV_0600", "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000". False when the
// id names none.
bool usbIdsFromHardwareId(const QString& id, quint16& vendorId, quint16& productId);

// The ports of the registry's SERIALCOMM list (every COM port the system has), with what the
// device manager (SetupAPI) says about those it knows; ports only the device manager knows are
// added. Ordered by port number: COM2 before COM10.
std::vector<SerialDeviceDetails> mergeWindowsPorts(const QStringList& registryPorts,
                                                   const std::vector<SerialDeviceDetails>& known);

}  // namespace veltrane::link
