/*
 * Ties a port to its by-id link by comparing resolved paths, so that a later check can find the
 * device under either name.
 */
#include "link/port_return.h"

#include <QDir>
#include <QFileInfo>

#include "link/network_address.h"
#include "link/port_names.h"

namespace veltrane::link {

PortIdentity portIdentity(const QString& device, const QString& byIdDir) {
    PortIdentity identity;
    identity.device = device;
    // Empty when the path does not exist; without the return below, an empty target would match
    // any dangling link in the directory.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) return identity;
    const QDir dir(byIdDir);
    // QDir::System is needed because the links lead to device nodes, which QDir::Files alone
    // leaves out on Unix.
    for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).canonicalFilePath() == target) {
            identity.byId = path;
            break;
        }
    }
    return identity;
}

bool portIsBack(const PortIdentity& identity) {
    if (identity.device.isEmpty() || looksLikeNetworkAddress(identity.device)) return false;
#ifdef Q_OS_WIN
    for (const NumberedPort& port : numberedPorts()) {
        if (port.details.device.systemLocation.compare(identity.device, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
#else
    // exists() follows symlinks, so a link whose node is gone does not count.
    if (!identity.byId.isEmpty() && QFileInfo::exists(identity.byId)) return true;
    return QFileInfo::exists(identity.device);
#endif
}

}  // namespace veltrane::link
