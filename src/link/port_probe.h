#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "link/kept_ports.h"
#include "link/line_input.h"
#include "link/link_failure.h"
#include "link/port_open_failure.h"
#include "link/serial_port.h"
#include "link/wait_host.h"

namespace veltrane::link {

// What one port said when it was asked for register 0: it did not open (the system's facts
// about it), or it opened and the read either got the drive's answer or failed for one of
// the link's reasons (a silent line, another device's bytes, a port that went away).
struct ProbeAnswer {
    QString device;
    std::optional<PortOpenFacts> notOpened;  // reason: the system's words, or the port's story
    std::optional<LinkFailure> failure;      // the read gave up: why
    std::uint16_t value = 0;  // register 0 (the proportional gain) when the drive answers
    LineEcho echo = LineEcho::Unknown;  // what the line was learnt to be

    // A good read reply from device 1.
    bool driveAnswers() const { return !notOpened && !failure; }
};

// "the drive answers (register 0 = 1200)", "silent", "in use by process 4711 (minicom)",
// "no permission", "other bytes came (7 bytes: ...): another device".
QString ProbeAnswerText(const ProbeAnswer& answer);

// Makes a port that opens exactly this device (the system's binding, or a device server's
// connection for an address).
using ProbePortMaker = std::function<std::unique_ptr<SerialPort>(const QString& device)>;
// The program's: a LinePort that resolves every number to the device.
std::unique_ptr<SerialPort> makeProbePort(const QString& device);
// The same, where a device is a kept network port's address with that port's TLS settings
// (its CA file, client certificate or pin): the probe is let in as the port's open is.
ProbePortMaker probePortMakerFor(std::vector<KeptPort> kept);

// The line a device reaches, for asking one device a line at a time: a network address's
// server ("127.0.0.1:4711", the host as given or its address written plainly), whatever the
// scheme and TLS; any other device is a line of its own.
QString probeLineKey(const QString& device);

// Asks every device for register 0: each on a port of its own with a link of its own, at the
// fast timing with a single attempt, so a port costs at most one reply window (52 + 11 x 50 =
// 602 ms for the drive's 7-byte reply at 38 kbaud) and a silent or busy port never holds up
// another. The lines are asked all at once; the devices of one line (probeLineKey: two
// addresses of one device server, which takes one client and drops the other) one after the
// other, each after the one before has closed. Nothing is written: a read request is all
// that goes out on each port, and it reaches whatever is on that line. Answers come in the
// order of devices.
std::vector<ProbeAnswer> probePorts(const QStringList& devices, WaitHost& host,
                                    const ProbePortMaker& makePort = makeProbePort);

}  // namespace veltrane::link
