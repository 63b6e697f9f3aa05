/*
 * Turns what a user types for a port into a device to open, and lists the system's devices with
 * the numbers that reach them. Typed text is tried as a network address, then as a number, and
 * otherwise passed on as a device path; a number goes through the environment variable before the
 * system's own naming or order. Resolving and listing share the environment lookup and the sort,
 * and must keep sharing them so that a listed number opens the device shown beside it.
 */
#include "link/port_names.h"

#include "link/translation.h"

#include <algorithm>

#include "link/network_address.h"
#include "link/system_serial_devices.h"

namespace veltrane::link {

namespace {

// Sorts any list whose elements give their SerialDeviceInfo through info.
template <typename T, typename Info>
void sortSerialDevices(std::vector<T>& devices, Info info) {
    // Stable, so devices that tie on every test keep the order they came in.
    std::stable_sort(devices.begin(), devices.end(), [&info](const T& left, const T& right) {
        const SerialDeviceInfo& a = info(left);
        const SerialDeviceInfo& b = info(right);
        if (a.usb != b.usb) return a.usb;
        const QString& keyA = a.byIdName.isEmpty() ? a.systemLocation : a.byIdName;
        const QString& keyB = b.byIdName.isEmpty() ? b.systemLocation : b.byIdName;
        // Must come before the key comparison: it puts by-id names first, so the last test
        // compares two by-id names or two paths, not one with the other.
        if (a.byIdName.isEmpty() != b.byIdName.isEmpty()) return !a.byIdName.isEmpty();
        // Text order, not numeric: "/dev/ttyUSB10" comes before "/dev/ttyUSB2" because '1' sorts
        // before '2'.
        return keyA < keyB;
    });
}

// The device VELTRANE_COM<n> names, empty when it is unset.
QString configuredPortDevice(int portNumber) {
    const QByteArray variable = "VELTRANE_COM" + QByteArray::number(portNumber);
    return qEnvironmentVariable(variable.constData());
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
    if (portNumber < 1 || portNumber > kHighestPortNumber) return {};
    const QString configured = configuredPortDevice(portNumber);
    // A configured device is returned as it stands, with no check that it exists.
    if (!configured.isEmpty()) return configured;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    std::vector<SerialDeviceInfo> plain;
    for (const auto& details : systemSerialDevices()) plain.push_back(details.device);
    const QStringList devices = orderSerialDevices(plain);
    // With two devices, 2 gives devices[1] and 3 gives an empty string.
    if (portNumber > devices.size()) return {};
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

PortNumberText readPortNumber(const QString& text) {
    PortNumberText read;
    QString numberText = text.trimmed();
    read.comName = numberText.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    if (read.comName) numberText = numberText.mid(3);
    // Digits only: "+3", " 3" after COM and "0x3" are no port numbers.
    const bool digits = !numberText.isEmpty() &&
                        std::all_of(numberText.begin(), numberText.end(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Digits too large for an int leave number false and value 0.
    if (digits) read.value = numberText.toInt(&read.number);
    return read;
}

// Gives each number its configured device first, then the one the system's names or order assign,
// and finally appends the devices no number reached. One device can appear twice: with ttyUSB0 and
// ttyUSB1 listed by order and number 1 set to ttyUSB1, the result is ttyUSB1 as 1 and as 2, then
// ttyUSB0 as 0.
std::vector<NumberedPort> numberPorts(const std::vector<SerialDeviceDetails>& listed,
                                      bool windowsNames,
                                      const std::function<QString(int)>& configured) {
    std::vector<NumberedPort> ports;
    std::vector<bool> reached(listed.size(), false);
    // Marks a configured device as reached, so the last loop does not add it again; one that is
    // not listed, such as a network address, keeps only its location, without description or USB
    // ids.
    auto detailsOf = [&](const QString& device) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (listed[i].device.systemLocation.compare(device, Qt::CaseInsensitive) == 0) {
                reached[i] = true;
                return listed[i];
            }
        }
        SerialDeviceDetails details;
        details.device.systemLocation = device;
        return details;
    };
    for (int n = 1; n <= kHighestPortNumber; ++n) {
        const QString device = configured ? configured(n) : QString();
        if (!device.isEmpty()) {
            ports.push_back({n, detailsOf(device)});
            continue;
        }
        if (windowsNames) {
            const QString name = QStringLiteral("COM%1").arg(n);
            // A COM number that is neither configured nor listed gets no entry.
            for (std::size_t i = 0; i < listed.size(); ++i) {
                if (listed[i].device.systemLocation.compare(name, Qt::CaseInsensitive) == 0) {
                    reached[i] = true;
                    ports.push_back({n, listed[i]});
                    break;
                }
            }
        } else if (n <= static_cast<int>(listed.size())) {
            reached[n - 1] = true;
            ports.push_back({n, listed[n - 1]});
        }
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!reached[i]) ports.push_back({0, listed[i]});
    }
    return ports;
}

std::vector<NumberedPort> numberedPorts() {
#ifdef Q_OS_WIN
    constexpr bool windowsNames = true;
#else
    constexpr bool windowsNames = false;
#endif
    return numberPorts(listSerialDevices(), windowsNames, configuredPortDevice);
}

QString describeNumberedPort(const NumberedPort& port) {
    const SerialDeviceDetails& details = port.details;
    QString text = details.device.systemLocation;
    QStringList about;
    if (!details.description.isEmpty()) about << details.description;
    if (details.device.usb) {
        // Four hex digits, padded with zeros: a vendor id of 1027 shows as 0403.
        about << QStringLiteral("USB %1:%2")
                     .arg(details.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(details.productId, 4, 16, QLatin1Char('0'));
    }
    if (!about.isEmpty()) text += QStringLiteral(" \u2014 ") + about.join(QStringLiteral(", "));
    return text;
}

QString resolvePortArgument(const QString& text, QString* error) {
    const QString trimmed = text.trimmed();
    auto fail = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return QString();
    };
    if (trimmed.isEmpty()) return fail(translated("link", "no port given"));
    if (looksLikeNetworkAddress(trimmed)) {
        QString why;
        // Parsing only checks the address and supplies the error; the trimmed text itself is
        // returned.
        const auto address = parseNetworkAddress(trimmed, &why);
        if (!address) return fail(why);
        return trimmed;
    }
    const PortNumberText read = readPortNumber(trimmed);
    // "COMx" is refused here, while text without the COM prefix passes as a path, whether or not
    // it exists.
    if (!read.number) {
        if (read.comName) return fail(translated("link", "\"%1\" is not a port name").arg(trimmed));
        return trimmed;  // a device path
    }
    // Checked before resolving, which would also come back empty for 0 or 257, so that the user
    // reads about the range and not about a missing port.
    if (read.value < 1 || read.value > kHighestPortNumber) {
        return fail(
            translated("link", "port %1 is outside 1..%2").arg(read.value).arg(kHighestPortNumber));
    }
    const QString device = resolvePortDevice(read.value);
    if (device.isEmpty()) {
        return fail(translated("link",
                               "there is no serial port %1 (set VELTRANE_COM%1 or use a "
                               "device path)")
                        .arg(read.value));
    }
    return device;
}

}  // namespace veltrane::link
