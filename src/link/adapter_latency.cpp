/*
 * Finds the latency timer of a serial adapter, in sysfs on one path and in the Windows registry on
 * the other, and puts it into words. Both paths fill an AdapterLatency, which latencyAdvice turns
 * into instructions and latencyNote into a status line. Only linuxAdapterLatency, called with
 * lower set, tries to change the timer; the rest just reads. The sysfs root and the registry
 * reader are passed in, so the lookups are not tied to the running system.
 */
#include "link/adapter_latency.h"

#include "link/translation.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace veltrane::link {

namespace {

const QString kFtdiBus = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS");

}  // namespace

QString sysfsLatencyTimerFile(const QString& device, const QString& sysRoot) {
    // Links are followed because sysfs lists the adapter under its kernel name: a link to
    // /dev/ttyUSB0 gives "ttyUSB0". A path that does not exist resolves to nothing, and then the
    // name is taken from the text as given.
    QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) target = device;
    const QString tty = QFileInfo(target).fileName();
    if (tty.isEmpty()) return {};
    const QString file =
        sysRoot + QStringLiteral("/bus/usb-serial/devices/") + tty + QStringLiteral("/latency_timer");
    return QFileInfo::exists(file) ? file : QString();
}

std::optional<int> sysfsLatencyTimerMs(const QString& device, const QString& sysRoot) {
    const QString path = sysfsLatencyTimerFile(device, sysRoot);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool number = false;
    const int ms = QString::fromLatin1(file.readAll()).trimmed().toInt(&number);
    // Text that is no number, or a negative one, counts as no timer, just like a file that cannot
    // be opened.
    if (!number || ms < 0) return std::nullopt;
    return ms;
}

// fd is used only when lower is set and must then be the open port. timerMs stays the value found
// before the change, even when lowered becomes true.
AdapterLatency linuxAdapterLatency(const QString& device, int fd, bool lower,
                                   const QString& sysRoot) {
    AdapterLatency latency;
    latency.device = device;
    const std::optional<int> found = sysfsLatencyTimerMs(device, sysRoot);
    if (!found) return latency;
    latency.hasTimer = true;
    latency.timerMs = *found;
    latency.timerFile = sysfsLatencyTimerFile(device, sysRoot);
    // At 1 ms or less there is nothing to gain, so neither lowered nor a refusal is set.
    if (!lower || latency.timerMs <= 1) return latency;
#ifdef Q_OS_LINUX
    serial_struct serial{};
    if (fd < 0) {
        latency.refusal = QStringLiteral("the port is not open");
    } else if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) {
        latency.refusal = QStringLiteral("the driver does not tell its serial settings");
    } else {
        serial.flags |= ASYNC_LOW_LATENCY;
        if (::ioctl(fd, TIOCSSERIAL, &serial) != 0) {
            latency.refusal = QStringLiteral("the driver refused low-latency mode");
        } else if (sysfsLatencyTimerMs(device, sysRoot).value_or(latency.timerMs) > 1) {
            latency.refusal = QStringLiteral("the driver kept its timer");
        } else {
            latency.lowered = true;
        }
    }
#else
    Q_UNUSED(fd);
    latency.refusal = QStringLiteral("this system has no low-latency mode");
#endif
    return latency;
}

// Walks device, then instance, below the bus key until a PortName matches; case does not matter,
// so "com3" finds "COM3". The first match decides: if its timer is missing or above 255, the
// search ends without a value.
std::optional<int> ftdiRegistryLatencyMs(const QString& portName, RegistryReader& registry) {
    for (const QString& device : registry.subkeys(kFtdiBus)) {
        const QString deviceKey = kFtdiBus + QLatin1Char('\\') + device;
        for (const QString& instance : registry.subkeys(deviceKey)) {
            const QString parameters =
                deviceKey + QLatin1Char('\\') + instance + QStringLiteral("\\Device Parameters");
            const std::optional<QString> name = registry.text(parameters, QStringLiteral("PortName"));
            if (!name || name->compare(portName, Qt::CaseInsensitive) != 0) continue;
            const std::optional<std::uint32_t> ms =
                registry.number(parameters, QStringLiteral("LatencyTimer"));
            if (!ms || *ms > 255) return std::nullopt;
            return static_cast<int>(*ms);
        }
    }
    return std::nullopt;
}

AdapterLatency windowsAdapterLatency(const QString& portName, RegistryReader& registry) {
    AdapterLatency latency;
    latency.device = portName;
    if (const std::optional<int> ms = ftdiRegistryLatencyMs(portName, registry)) {
        latency.hasTimer = true;
        latency.timerMs = *ms;
    }
    // timerFile stays empty on this path, which is how latencyAdvice knows to give the Device
    // Manager steps.
    return latency;
}

#ifndef Q_OS_WIN
std::unique_ptr<RegistryReader> systemRegistry() {
    return nullptr;
}
#endif

AdapterLatency adapterLatencyOf(const QString& device) {
#ifdef Q_OS_WIN
    const std::unique_ptr<RegistryReader> registry = systemRegistry();
    if (!registry) return {};
    return windowsAdapterLatency(device, *registry);
#else
    // With lower false the descriptor is never used, so -1 will do for a port that is not open.
    return linuxAdapterLatency(device, -1, false);
#endif
}

QString latencyAdvice(const AdapterLatency& latency) {
    if (!latency.holdsReplies()) return {};
    const QString head =
        translated("link", "the adapter holds each reply up to %1 ms").arg(latency.timerMs);
    if (latency.timerFile.isEmpty()) {
        return head +
               translated("link",
                          "; to lower it: Device Manager > Ports > the port > Properties > "
                          "Port Settings > Advanced > Latency Timer (msec): 1, then plug the "
                          "adapter in again");
    }
    // The final arg applies to the translated text alone, since the call binds tighter than the +;
    // head already has its number.
    return head + translated("link",
                             "; to lower it: echo 1 | sudo tee %1, or for good a udev rule "
                             "(/etc/udev/rules.d/99-ftdi-latency.rules): ACTION==\"add\", "
                             "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", "
                             "ATTR{latency_timer}=\"1\"")
                      .arg(latency.timerFile);
}

QString latencyNote(const AdapterLatency& latency) {
    if (!latency.hasTimer) {
        return QStringLiteral("%1: no latency timer found").arg(latency.device);
    }
    QString note = QStringLiteral("%1: latency timer %2 ms").arg(latency.device).arg(latency.timerMs);
    // timerMs is still the earlier value here, so a timer lowered from 16 reads "latency timer 16
    // ms, low-latency mode set, now 1 ms".
    if (latency.lowered) return note + QStringLiteral(", low-latency mode set, now 1 ms");
    if (!latency.refusal.isEmpty()) {
        return note + QStringLiteral(", low-latency mode not set: ") + latency.refusal;
    }
    return note;
}

}  // namespace veltrane::link
