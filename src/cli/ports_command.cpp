#include "cli/ports_command.h"

#include <QStringList>

#include "cli/exit_codes.h"

namespace veltrane::cli {

namespace {

constexpr int kPortNumbers = 12;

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
    const std::vector<link::SerialDeviceDetails> devices = platform.serialDevices();
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("BY-ID"),
                    QStringLiteral("DESCRIPTION"), QStringLiteral("USB"),
                    QStringLiteral("ACCESS")});
    std::vector<bool> listed(devices.size(), false);
    bool anyDenied = false;

    auto addRow = [&](const QString& port, const QString& device,
                      const link::SerialDeviceDetails* info) {
        const bool may = platform.mayOpen(device);
        anyDenied = anyDenied || !may;
        rows.push_back({port, device, orDash(info ? info->device.byIdName : QString()),
                        orDash(info ? info->description : QString()),
                        info ? usbIds(*info) : QStringLiteral("-"),
                        may ? QStringLiteral("yes") : QStringLiteral("no")});
    };
    for (int n = 1; n <= kPortNumbers; ++n) {
        const QString device = platform.deviceForNumber(n);
        if (device.isEmpty()) continue;
        const link::SerialDeviceDetails* info = nullptr;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].device.systemLocation == device) {
                info = &devices[i];
                listed[i] = true;
            }
        }
        addRow(QString::number(n), device, info);
    }
    // Devices past the twelfth: reachable with --port DEVICE only.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!listed[i]) addRow(QStringLiteral("-"), devices[i].device.systemLocation, &devices[i]);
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
