#include "link/port_probe.h"

#include "link/translation.h"

#include <algorithm>

#include <QHostAddress>

#include "link/codec.h"
#include "link/drive_link.h"
#include "link/line_port.h"
#include "link/link_failure.h"
#include "link/link_listener.h"
#include "link/link_state.h"
#include "link/network_address.h"
#include "link/port_open_failure.h"
#include "link/port_settings.h"

namespace veltrane::link {

namespace {


// The facts of a port that did not open; the holder is the port's own finding.
PortOpenFacts notOpened(const QString& device, const OpenResult& opened) {
    PortOpenFacts facts;
    facts.device = device;
    facts.reason = opened.message.isEmpty() ? opened.reason : opened.message;
    facts.hint = opened.hint;
    facts.holder = opened.holder;
    facts.network = looksLikeNetworkAddress(device);
    facts.exists = serialDeviceExists(device);
    facts.mayOpen = mayOpenDevice(device);
    return facts;
}

void probeOne(const QString& device, WaitHost& host, const ProbePortMaker& makePort,
              ProbeAnswer& answer) {
    answer.device = device;
    const std::unique_ptr<SerialPort> port = makePort(device);
    const OpenResult opened = port->open(1, driveLineSettings());
    if (!opened.ok) {
        answer.notOpened = notOpened(device, opened);
        return;
    }
    LinkState state;
    state.BaudKilo = kDriveBaudKilo;
    state.PortNumber = 1;
    state.PortSettings = driveLineSettings();
    // A probe asks one question and reports the answer; nobody is told of each attempt.
    QuietListener listener;
    {
        DriveLink link(state, *port, host, listener);
        link.setFastTiming(true);
        link.setAddedWaitMs(opened.replyWaitMs);
        link.lineOpened();
        const TxReply reply = link.read(0.0F, 1.0F, 1);
        answer.echo = link.lineEcho();
        if (reply.done()) {
            answer.value = reply.word();
        } else {
            answer.failure = link.lastFailure().value_or(LinkFailure{});
        }
    }
    port->close();
}

}  // namespace

namespace {

QString didNotOpen(const QString& detail) {
    return detail.isEmpty() ? translated("link", "did not open")
                            : translated("link", "did not open: %1").arg(detail);
}

}  // namespace

QString ProbeAnswerText(const ProbeAnswer& answer) {
    if (const std::optional<PortOpenFacts>& facts = answer.notOpened) {
        if (!facts->holder.isEmpty()) return translated("link", "in use by %1").arg(facts->holder);
        if (!facts->exists) return translated("link", "no such device");
        if (!facts->mayOpen) return translated("link", "no permission");
        return didNotOpen(facts->reason);
    }
    if (const std::optional<LinkFailure>& failure = answer.failure) {
        if (failure->silent()) return translated("link", "silent");
        const QString detail = describeFailure(*failure);
        // The port went away under the probe: it did not stay open for the read.
        if (failure->reason == FailureReason::PortClosed) return didNotOpen(detail);
        return detail.isEmpty()
                   ? translated("link", "other bytes came: another device")
                   : translated("link", "other bytes came (%1): another device").arg(detail);
    }
    return translated("link", "the drive answers (register 0 = %1%2)")
        .arg(answer.value)
        .arg(answer.echo == LineEcho::Echoes ? QStringLiteral("; ") + lineRepeatsRequestsText()
                                             : QString());
}

std::unique_ptr<SerialPort> makeProbePort(const QString& device) {
    return probePortMakerFor({})(device);
}

ProbePortMaker probePortMakerFor(std::vector<KeptPort> kept) {
    return [kept = std::move(kept)](const QString& device) -> std::unique_ptr<SerialPort> {
        auto port = std::make_unique<LinePort>([device](int) { return device; });
        const auto same = std::find_if(kept.begin(), kept.end(), [&device](const KeptPort& k) {
            return k.address == device;
        });
        if (same != kept.end()) {
            port->setTlsSettings(same->tls);
            port->setRefusal(same->problem);
            port->setReplyWaitMs(same->replyWaitMs);
        }
        return port;
    };
}

QString probeLineKey(const QString& device) {
    const std::optional<NetworkAddress> address =
        looksLikeNetworkAddress(device) ? parseNetworkAddress(device) : std::nullopt;
    if (!address) return device;
    // One server, whatever the scheme: a device server's port takes one client at a time.
    const QHostAddress literal(address->host);
    const QString host = literal.isNull() ? address->host.toLower() : literal.toString();
    return QStringLiteral("%1:%2").arg(host).arg(address->port);
}

std::vector<ProbeAnswer> probePorts(const QStringList& devices, WaitHost& host,
                                    const ProbePortMaker& makePort) {
    std::vector<ProbeAnswer> answers(static_cast<std::size_t>(devices.size()));
    // The devices that reach one line, in their order: asked one after the other.
    std::vector<std::vector<qsizetype>> lines;
    QStringList keys;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QString key = probeLineKey(devices.at(i));
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            lines.push_back({i});
        } else {
            lines[static_cast<std::size_t>(at)].push_back(i);
        }
    }
    // Each line's probes start from a timer; their waits run the other lines' timers and
    // replies, so every line is asked within a few milliseconds. (A wait inside a posted
    // event does not run the events posted after it, and a zero timer is posted: hence
    // 1 ms.) The waits nest, so a line that has its answers returns once those started
    // inside its wait have theirs: all are done one reply window per device after the
    // longest line started.
    std::size_t remaining = lines.size();
    for (const std::vector<qsizetype>& line : lines) {
        host.postAfter(1, [&, line] {
            for (const qsizetype i : line) {
                probeOne(devices.at(i), host, makePort, answers[static_cast<std::size_t>(i)]);
            }
            --remaining;
        });
    }
    while (remaining > 0) host.processEvents(5);
    return answers;
}

}  // namespace veltrane::link
