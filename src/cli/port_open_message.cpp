#include "cli/port_open_message.h"

namespace veltrane::cli {

QString PortOpenMessage(const PortOpenFacts& facts) {
    const QString head = QStringLiteral("cannot open %1: ").arg(facts.device);
    if (facts.network) {
        // The network port names the address in its reason, and has no device file.
        QString reason = facts.reason;
        const QString prefix = facts.device + QStringLiteral(": ");
        if (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
        if (reason.isEmpty()) reason = QStringLiteral("the connection failed");
        return head + reason +
               (facts.hint.isEmpty() ? QString() : QStringLiteral(". ") + facts.hint);
    }
    if (!facts.exists) {
        return head + QStringLiteral("there is no such device. Check that the adapter is "
                                     "plugged in (veltrane-cli ports lists the ports).");
    }
    if (!facts.mayOpen) {
        return head + QStringLiteral("permission denied. Add your user to the dialout group "
                                     "(sudo usermod -aG dialout $USER) and log in again.");
    }
    if (!facts.holder.isEmpty()) {
        return head + QStringLiteral("it is in use by %1.").arg(facts.holder);
    }
    // The binding names the device in its reason; it is named once already.
    QString reason = facts.reason;
    const QString prefix = facts.device + QStringLiteral(": ");
    while (reason.startsWith(prefix)) reason = reason.mid(prefix.size());
    if (reason.isEmpty()) reason = QStringLiteral("the system gave no reason");
    QString text = head + reason;
    // The binding's advice about groups is for users without access, which this one has.
    if (!facts.hint.isEmpty() && !facts.hint.contains(QLatin1String("dialout"))) {
        text += QLatin1Char(' ') + facts.hint;
    } else if (facts.hint.contains(QLatin1String("dialout"))) {
        text += QStringLiteral(". Another program may hold the port.");
    }
    return text;
}

}  // namespace veltrane::cli
