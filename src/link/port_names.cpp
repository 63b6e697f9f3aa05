#include "link/port_names.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace veltrane::link {

namespace {

// /dev/serial/by-id/<name> -> the device it points at, for naming USB adapters.
std::vector<SerialDeviceInfo> listDevices() {
    std::vector<SerialDeviceInfo> devices;
    QDir byId(QStringLiteral("/dev/serial/by-id"));
    const QFileInfoList links = byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDeviceInfo device;
        device.systemLocation = info.systemLocation();
        device.usb = info.hasVendorIdentifier();
        for (const QFileInfo& link : links) {
            if (link.canonicalFilePath() == device.systemLocation) device.byIdName = link.fileName();
        }
        devices.push_back(device);
    }
    return devices;
}

}  // namespace

QStringList orderSerialDevices(std::vector<SerialDeviceInfo> devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) {
                         if (a.usb != b.usb) return a.usb;
                         const QString& keyA = a.byIdName.isEmpty() ? a.systemLocation : a.byIdName;
                         const QString& keyB = b.byIdName.isEmpty() ? b.systemLocation : b.byIdName;
                         if (a.byIdName.isEmpty() != b.byIdName.isEmpty()) return !a.byIdName.isEmpty();
                         return keyA < keyB;
                     });
    QStringList out;
    for (const auto& device : devices) out << device.systemLocation;
    return out;
}

QString resolvePortDevice(int portNumber) {
    const QByteArray variable = "VELTRANE_COM" + QByteArray::number(portNumber);
    const QString configured = qEnvironmentVariable(variable.constData());
    if (!configured.isEmpty()) return configured;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    const QStringList devices = orderSerialDevices(listDevices());
    if (portNumber < 1 || portNumber > devices.size()) return {};
    return devices[portNumber - 1];
#endif
}

}  // namespace veltrane::link
