#include "link/port_open_failure.h"

#include "link/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "link/network_address.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>

#include "link/system_serial_devices.h"
#include "link/windows_ports.h"
#else
#include <unistd.h>
#endif

namespace veltrane::link {

namespace {
// A device that many processes hold (/dev/null is held by every daemon) is told with the
// first few of them and the count of the rest.
constexpr qsizetype kHoldersNamed = 3;

#ifdef Q_OS_WIN
// What CreateFileW says to the device opened for reading and writing, alone, as the binding
// opens it: ERROR_SUCCESS when it opened (it is closed again at once).
DWORD openError(const QString& device) {
    const std::wstring path = windowsDevicePath(device).toStdWString();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(handle);
    return ERROR_SUCCESS;
}

// Whether the registry's list of ports has device ("COM3", "\\.\COM3"; any case).
bool listedBySystem(const QString& device) {
    QString name = device;
    if (name.startsWith(QLatin1String("\\\\.\\"))) name = name.mid(4);
    for (const SerialDeviceDetails& port : systemSerialDevices()) {
        if (port.device.systemLocation.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}
#endif
}  // namespace

PortOpenFacts portOpenFacts(const QString& device, const OpenResult& result) {
    PortOpenFacts facts;
    facts.device = device;
    facts.reason = result.reason;
    facts.hint = result.hint;
    facts.network = looksLikeNetworkAddress(device);
    if (!facts.network) {
        facts.exists = serialDeviceExists(device);
        facts.mayOpen = !facts.exists || mayOpenDevice(device);
        if (facts.exists && facts.mayOpen) facts.holder = portHolder(device);
    }
    return facts;
}

bool mayOpenDevice(const QString& device) {
    // A device server's address (VELTRANE_COMn=tcp://...) is no file to ask about.
    if (looksLikeNetworkAddress(device)) return true;
#ifdef Q_OS_WIN
    const DWORD error = openError(device);
    return error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION;
#else
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#endif
}

bool serialDeviceExists(const QString& device) {
    if (looksLikeNetworkAddress(device)) return true;
#ifdef Q_OS_WIN
    if (listedBySystem(device)) return true;
    const DWORD error = openError(device);
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
#else
    return QFileInfo::exists(device);
#endif
}

QString portHolder(const QString& device) {
    QStringList holders;
#ifdef Q_OS_LINUX
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) return {};
    const QString self = QString::number(::getpid());
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number || pid == self) continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList fds =
            QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd) != target) continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            QString name;
            if (comm.open(QIODevice::ReadOnly)) {
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            }
            holders << (name.isEmpty() ? translated("link", "process %1").arg(pid)
                                       : translated("link", "process %1 (%2)").arg(pid, name));
            break;
        }
    }
#else
    Q_UNUSED(device);
#endif
    return HoldersText(holders);
}

QString HoldersText(const QStringList& holders) {
    if (holders.size() <= 1) return holders.value(0);
    if (holders.size() <= kHoldersNamed) {
        return translated("link", "%1 and %2")
            .arg(holders.first(holders.size() - 1).join(QStringLiteral(", ")), holders.last());
    }
    return translated("link", "%1 … and %2 more")
        .arg(holders.first(kHoldersNamed).join(QStringLiteral(", ")))
        .arg(holders.size() - kHoldersNamed);
}

QString PortOpenMessage(const PortOpenFacts& facts) {
    const QString head = translated("link", "cannot open %1: ").arg(facts.device);
    if (facts.network) {
        // The network port names the address in its reason, and has no device file.
        QString reason = facts.reason;
        const QString prefix = facts.device + QStringLiteral(": ");
        if (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
        if (reason.isEmpty()) reason = translated("link", "the connection failed");
        return head + reason +
               (facts.hint.isEmpty() ? QString() : QStringLiteral(". ") + facts.hint);
    }
    if (!facts.exists) {
        return head + translated("link",
                                 "there is no such device. Check that the adapter is "
                                 "plugged in (veltrane-cli ports lists the ports).");
    }
    if (!facts.mayOpen) {
        return head + (facts.os == OsFamily::Windows ? translated("link", "access is denied. ")
                                                     : translated("link", "permission denied. ")) +
               NoAccessAdvice(facts.os);
    }
    if (!facts.holder.isEmpty()) {
        return head + translated("link", "it is in use by %1.").arg(facts.holder);
    }
    // The binding names the device in its reason; it is named once already.
    QString reason = facts.reason;
    const QString prefix = facts.device + QStringLiteral(": ");
    while (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
    if (reason.isEmpty()) reason = translated("link", "the system gave no reason");
    QString text = head + reason;
    // The binding's advice about groups is for users without access, which this one has.
    if (!facts.hint.isEmpty() && !facts.hint.contains(QLatin1String("dialout"))) {
        text += QLatin1Char(' ') + facts.hint;
    } else if (facts.hint.contains(QLatin1String("dialout"))) {
        text += translated("link", ". Another program may hold the port.");
    }
    return text;
}

}  // namespace veltrane::link
