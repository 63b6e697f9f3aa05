#include "cli/ports_command.h"

#include <QStringList>

#include "cli/exit_codes.h"

namespace veltrane::cli {

namespace {

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString usbIds(const link::SerialDeviceDetails& info) {
    if (!info.device.usb) return QStringLiteral("-");
    return QStringLiteral("%1:%2")
        .arg(info.vendorId, 4, 16, QLatin1Char('0'))
        .arg(info.productId, 4, 16, QLatin1Char('0'));
}

}  // namespace

int PortsCommand(CliPlatform& platform, CliOutput& output) {
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("BY-ID"),
                    QStringLiteral("DESCRIPTION"), QStringLiteral("USB"),
                    QStringLiteral("ACCESS")});
    bool anyDenied = false;
    // Only what the system has (and what VELTRANE_COMn names); a port no number reaches shows
    // "-" and is opened by its device.
    for (const link::NumberedPort& port : platform.numberedPorts()) {
        const link::SerialDeviceDetails& info = port.details;
        const QString& device = info.device.systemLocation;
        // A VELTRANE_COMn may name a path where nothing is: no question of permission.
        const bool exists = platform.deviceExists(device);
        const bool may = exists && platform.mayOpen(device);
        anyDenied = anyDenied || (exists && !may);
        const QString access = !exists ? QStringLiteral("no such device")
                               : may   ? QStringLiteral("yes")
                                       : QStringLiteral("no");
        rows.push_back({port.number > 0 ? QString::number(port.number) : QStringLiteral("-"),
                        device, orDash(info.device.byIdName), orDash(info.description),
                        usbIds(info), access});
    }
    if (rows.size() == 1) {
        output.note(QStringLiteral("No serial ports found. Plug in the adapter, or use --demo."));
        return kExitOk;
    }

    std::vector<qsizetype> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
        }
        output.print(line + QLatin1Char('\n'));
    }
    if (anyDenied) {
        output.note(
            QStringLiteral("A port marked \"no\" cannot be opened by this user. Add yourself to "
                           "the dialout group (sudo usermod -aG dialout $USER) and log in again."));
    }
    return kExitOk;
}

}  // namespace veltrane::cli
