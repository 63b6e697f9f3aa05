/*
 * Lists the serial ports Qt reports and joins each with its by-id link name, the key by which USB
 * adapters are later sorted.
 */
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "link/system_serial_devices.h"

namespace veltrane::link {

// /dev/serial/by-id/<name> -> the device it points at, for naming USB adapters.
std::vector<SerialDeviceDetails> systemSerialDevices() {
    std::vector<SerialDeviceDetails> devices;
    QDir byId(QStringLiteral("/dev/serial/by-id"));
    // Links to device nodes count as system entries, hence QDir::System. Without the directory the
    // list is empty and byIdName stays empty.
    const QFileInfoList links =
        byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDeviceDetails details;
        SerialDeviceInfo& device = details.device;
        device.systemLocation = info.systemLocation();
        device.usb = info.hasVendorIdentifier();
        details.description = info.description();
        details.vendorId = info.vendorIdentifier();
        details.productId = info.productIdentifier();
        for (const QFileInfo& link : links) {
            // The link is resolved to its target before comparing. When several links lead to one
            // device, the last one wins.
            if (link.canonicalFilePath() == device.systemLocation) {
                device.byIdName = link.fileName();
            }
        }
        devices.push_back(details);
    }
    return devices;
}

}  // namespace veltrane::link
