/*
 * Works on port names and id strings held in memory. The registry's names and the device manager's
 * records are merged into one list, matched without regard to case, then sorted so that COM names
 * come first in numeric order. Separate helpers build the path for opening a port and extract USB
 * ids from an id string. Apart from the compiled patterns, no state outlives a call.
 */
#include "link/windows_ports.h"

#include <algorithm>

#include <QRegularExpression>

namespace veltrane::link {

namespace {

// COM ports by number, other names after them by name.
bool portBefore(const QString& a, const QString& b) {
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto ma = com.match(a);
    const auto mb = com.match(b);
    if (ma.hasMatch() != mb.hasMatch()) return ma.hasMatch();
    if (ma.hasMatch()) {
        const int na = ma.captured(1).toInt();
        const int nb = mb.captured(1).toInt();
        if (na != nb) return na < nb;
    }
    // Decides between two non-COM names, and between COM names of equal number such as COM3 and
    // COM03.
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

QString windowsDevicePath(const QString& device) {
    if (device.startsWith(QLatin1String("\\\\"))) return device;
    return QStringLiteral("\\\\.\\") + device;
}

bool usbIdsFromHardwareId(const QString& id, quint16& vendorId, quint16& productId) {
    // The separator class accepts both the "&" of USB ids and the "+" of FTDIBUS ids.
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})[&+]PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = ids.match(id);
    // Without a match both outputs keep the caller's values.
    if (!match.hasMatch()) return false;
    vendorId = static_cast<quint16>(match.captured(1).toUInt(nullptr, 16));
    productId = static_cast<quint16>(match.captured(2).toUInt(nullptr, 16));
    return true;
}

std::vector<SerialDeviceDetails> mergeWindowsPorts(const QStringList& registryPorts,
                                                   const std::vector<SerialDeviceDetails>& known) {
    std::vector<SerialDeviceDetails> ports;
    // Searches the list as built so far, so duplicates within either source are caught too. A
    // push_back may invalidate the returned iterator, so each result is used before the list
    // grows.
    auto find = [&ports](const QString& name) {
        return std::find_if(ports.begin(), ports.end(), [&name](const SerialDeviceDetails& d) {
            return d.device.systemLocation.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QString& name : registryPorts) {
        if (name.isEmpty() || find(name) != ports.end()) continue;
        SerialDeviceDetails details;
        details.device.systemLocation = name;
        ports.push_back(details);
    }
    for (const SerialDeviceDetails& details : known) {
        if (details.device.systemLocation.isEmpty()) continue;
        const auto it = find(details.device.systemLocation);
        if (it == ports.end()) {
            ports.push_back(details);
        } else {
            // The assignment replaces the whole entry, so its name is saved first: the spelling
            // listed first stays, the details come from the later record.
            const QString name = it->device.systemLocation;
            *it = details;
            it->device.systemLocation = name;
        }
    }
    std::stable_sort(ports.begin(), ports.end(),
                     [](const SerialDeviceDetails& a, const SerialDeviceDetails& b) {
                         return portBefore(a.device.systemLocation, b.device.systemLocation);
                     });
    return ports;
}

}  // namespace veltrane::link
