#include "link/port_names.h"

#include <algorithm>

#include "link/network_address.h"
#include "link/system_serial_devices.h"

namespace veltrane::link {

namespace {

// Sorts any list whose elements give their SerialDeviceInfo through info.
template <typename T, typename Info>
void sortSerialDevices(std::vector<T>& devices, Info info) {
    std::stable_sort(devices.begin(), devices.end(), [&info](const T& left, const T& right) {
        const SerialDeviceInfo& a = info(left);
        const SerialDeviceInfo& b = info(right);
        if (a.usb != b.usb) return a.usb;
        const QString& keyA = a.byIdName.isEmpty() ? a.systemLocation : a.byIdName;
        const QString& keyB = b.byIdName.isEmpty() ? b.systemLocation : b.byIdName;
        if (a.byIdName.isEmpty() != b.byIdName.isEmpty()) return !a.byIdName.isEmpty();
        return keyA < keyB;
    });
}

}  // namespace

QStringList orderSerialDevices(std::vector<SerialDeviceInfo> devices) {
    sortSerialDevices(devices,
                      [](const SerialDeviceInfo& d) -> const SerialDeviceInfo& { return d; });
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
    std::vector<SerialDeviceInfo> plain;
    for (const auto& details : systemSerialDevices()) plain.push_back(details.device);
    const QStringList devices = orderSerialDevices(plain);
    if (portNumber < 1 || portNumber > devices.size()) return {};
    return devices[portNumber - 1];
#endif
}

std::vector<SerialDeviceDetails> listSerialDevices() {
    std::vector<SerialDeviceDetails> devices = systemSerialDevices();
#ifndef Q_OS_WIN
    // Windows lists its ports by number already; step 3 does not apply there.
    sortSerialDevices(
        devices, [](const SerialDeviceDetails& d) -> const SerialDeviceInfo& { return d.device; });
#endif
    return devices;
}

QString resolvePortArgument(const QString& text, QString* error) {
    const QString trimmed = text.trimmed();
    auto fail = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return QString();
    };
    if (trimmed.isEmpty()) return fail(QStringLiteral("no port given"));
    if (looksLikeNetworkAddress(trimmed)) {
        QString why;
        const auto address = parseNetworkAddress(trimmed, &why);
        if (!address) return fail(why);
        return trimmed;
    }
    QString numberText = trimmed;
    const bool comName = trimmed.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    if (comName) numberText = trimmed.mid(3);
    bool isNumber = false;
    const int number = numberText.toInt(&isNumber);
    if (!isNumber) {
        if (comName) return fail(QStringLiteral("\"%1\" is not a port name").arg(trimmed));
        return trimmed;  // a device path
    }
    if (number < 1 || number > 12) {
#ifdef Q_OS_WIN
        // Windows has ports past COM12 too; the dialog's numbers stop at 12, a name does not.
        if (comName && number > 12) return QStringLiteral("COM%1").arg(number);
#endif
        return fail(QStringLiteral("port %1 is outside 1..12").arg(numberText));
    }
    const QString device = resolvePortDevice(number);
    if (device.isEmpty()) {
        return fail(QStringLiteral("there is no serial port %1 (set VELTRANE_COM%1 or use a "
                                   "device path)")
                        .arg(number));
    }
    return device;
}

}  // namespace veltrane::link
