#include "cli/ports_command.h"

#include "link/translation.h"

#include <algorithm>

#include <QStringList>

#include "cli/exit_codes.h"
#include "link/platform_advice.h"

namespace veltrane::cli {

namespace {

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString usbIds(const link::SerialDeviceDetails& info) {
    if (!info.device.usb) return QStringLiteral("-");
    // Four hex digits with leading zeros: a vendor number of 1027 is 403 in hex and prints as
    // "0403".
    return QStringLiteral("%1:%2")
        .arg(info.vendorId, 4, 16, QLatin1Char('0'))
        .arg(info.productId, 4, 16, QLatin1Char('0'));
}

// The adapters' latency timers: a LATENCY column ("16 ms", "-" where the driver has none), when
// any adapter has one, and for each adapter that holds replies longer than a millisecond, how to lower it.
QStringList addLatencyColumn(CliPlatform& platform, std::vector<QStringList>& rows) {
    std::vector<link::AdapterLatency> found;
    bool any = false;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        found.push_back(platform.adapterLatency(rows[r].at(1)));
        any = any || found.back().hasTimer;
    }
    // Only where an adapter has a timer: most lists have none, and stay as they were.
    if (!any) return {};
    QStringList notes;
    rows.front() << QStringLiteral("LATENCY");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const link::AdapterLatency& latency = found[r - 1];
        rows[r] << (latency.hasTimer ? QStringLiteral("%1 ms").arg(latency.timerMs)
                                     : QStringLiteral("-"));
        if (latency.holdsReplies()) {
            notes << rows[r].at(1) + QStringLiteral(": ") + link::latencyAdvice(latency) +
                         QLatin1Char('.');
        }
    }
    return notes;
}

// --probe: a column with what each port answered to a read of register 0. True when the drive
// answered on one of them.
bool addProbeColumn(CliPlatform& platform, std::vector<QStringList>& rows) {
    QStringList devices;
    for (std::size_t r = 1; r < rows.size(); ++r) devices << rows[r].at(1);
    const std::vector<link::ProbeAnswer> answers = platform.probe(devices);
    bool found = false;
    rows.front() << QStringLiteral("PROBE");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const link::ProbeAnswer& answer = answers.at(r - 1);
        found = found || answer.driveAnswers();
        // The table's answers are for scripts too: English in every language.
        const link::SourceTexts english;
        rows[r] << link::ProbeAnswerText(answer);
    }
    return found;
}

// The kept network ports' extra reply waits: a REPLY-WAIT column ("1500 ms", "-" for a port
// without), last, when any kept port has one. The kept ports' rows follow the serial ports'.
void addReplyWaitColumn(const std::vector<link::KeptPort>& kept, std::vector<QStringList>& rows) {
    const bool any = std::any_of(kept.begin(), kept.end(),
                                 [](const link::KeptPort& port) { return port.replyWaitMs > 0; });
    // Only where a port has one: most lists have none, and stay as they were.
    if (!any) return;
    rows.front() << QStringLiteral("REPLY-WAIT");
    const std::size_t firstKept = rows.size() - kept.size();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::uint32_t ms = r >= firstKept ? kept[r - firstKept].replyWaitMs : 0;
        rows[r] << (ms > 0 ? QStringLiteral("%1 ms").arg(ms) : QStringLiteral("-"));
    }
}

}  // namespace

int PortsCommand(CliPlatform& platform, CliOutput& output, const PortsOptions& options) {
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
    // The network ports kept in the connection dialog, after the serial ports, with the number
    // --port takes; the name in place of a description.
    const std::vector<link::KeptPort> kept = platform.keptPorts();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        rows.push_back({QString::number(link::keptPortNumber(i)), kept[i].address,
                        QStringLiteral("-"), kept[i].name, QStringLiteral("-"),
                        QStringLiteral("network")});
    }
    if (rows.size() == 1) {
        output.note(link::translated("cli", "No serial ports found. Plug in the adapter, or use --demo."));
        return options.probe ? kExitSilent : kExitOk;
    }
    const QStringList latencyNotes = addLatencyColumn(platform, rows);
    bool driveFound = false;
    if (options.probe) driveFound = addProbeColumn(platform, rows);
    addReplyWaitColumn(kept, rows);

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
        output.note(link::translated("cli", "A port marked \"no\" cannot be opened. ") +
                    link::NoAccessAdvice(options.os));
    }
    for (const QString& note : latencyNotes) output.note(note);
    for (const QString& warning : platform.keptPortWarnings()) output.warning(warning);
    for (const link::KeptPort& port : kept) {
        if (!port.problem.isEmpty()) output.warning(port.problem);
    }
    if (options.probe) {
        output.note(link::translated("cli", "Each port was sent one read request (register 0); it reaches "
                                   "whatever device is on that port. Nothing was written."));
        if (!driveFound) {
            output.error(link::translated("cli", "The drive answered on none of the ports."));
            return kExitSilent;
        }
    }
    return kExitOk;
}

Prepared PreparePorts(const Invocation& call) {
    PortsOptions options;
    options.probe = call.isSet(Opt::Probe);
    return PortsCommand(call.platform, call.output, options);
}

}  // namespace veltrane::cli
