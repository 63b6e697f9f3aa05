#pragma once

#include <vector>

#include <QString>

#include "link/kept_ports.h"
#include "link/port_names.h"
#include "link/port_probe.h"
#include "link/serial_port.h"
#include "link/tls_check.h"
#include "link/wait_host.h"

namespace veltrane::link {
class DriveLink;
}  // namespace veltrane::link

namespace veltrane::cli {

// What the commands need from the machine: the clock and events the link waits on, the
// serial line, the port list, standard input and stop signals. The program uses the
// system's; tests put the simulated drive on the virtual clock behind it.
class CliPlatform {
public:
    virtual ~CliPlatform() = default;

    virtual link::WaitHost& host() = 0;

    struct OpenedPort {
        link::SerialPort* port = nullptr;  // open at 38400 baud 8N2; nullptr on failure
        QString device;                    // what was opened, for messages
        QString error;                     // why not, one line
    };
    // portArgument is --port as given (empty: port 1, as the connection dialog starts);
    // demo asks for the in-process simulated drive instead; tls is how a device server
    // behind TLS is trusted and how we show ourselves to it.
    virtual OpenedPort openPort(const QString& portArgument, bool demo,
                                const link::TlsSettings& tls) = 0;

    // The serial ports the system has, each with the number that reaches it, and the device
    // each number 1..256 resolves to (empty when none).
    virtual std::vector<link::NumberedPort> numberedPorts() = 0;
    virtual QString deviceForNumber(int number) = 0;
    // The network ports kept in the program's settings (the connection dialog keeps them),
    // numbered from link::kFirstKeptPortNumber in this order. None unless the platform has
    // settings.
    virtual std::vector<link::KeptPort> keptPorts() { return {}; }
    // What of the kept ports' settings was not read (KeptPortsReading::warnings).
    virtual QStringList keptPortWarnings() { return {}; }
    // Whether this user may open the device for reading and writing.
    virtual bool mayOpen(const QString& device) = 0;
    // Whether the device is there at all (a device server's address counts as there).
    virtual bool deviceExists(const QString& device) = 0;
    // The latency timer of the USB adapter behind a device, for ports.
    virtual link::AdapterLatency adapterLatency(const QString& device) {
        return link::adapterLatencyOf(device);
    }
    // ports --probe: each device asked for register 0 on a port of its own, all at once; a
    // kept network port with its own TLS settings.
    virtual std::vector<link::ProbeAnswer> probe(const QStringList& devices) {
        return link::probePorts(devices, host(), link::probePortMakerFor(keptPorts()));
    }

    // Ctrl+C, SIGTERM or SIGHUP since the command started.
    virtual bool interrupted() = 0;
    // While warning is not empty, a second stop signal ends the program at once, with exit
    // code 1 and warning as its last line on standard error ("veltrane-cli: " before it):
    // the first one lets a step finish its test and leave test mode, which waits on a drive
    // that may have fallen silent. An empty warning: a second stop is as the first.
    virtual void setAtOnceStopWarning(const QString& warning) { Q_UNUSED(warning); }

    // The command's link is set up on the open port, its options applied, before its first
    // transaction. The program has nothing to do here; tests look at the link.
    virtual void linkReady(const link::DriveLink& link) { Q_UNUSED(link); }

    // "write -" and "diff -": standard input, at most most bytes.
    virtual QByteArray readStandardInput(qint64 most) = 0;
};

}  // namespace veltrane::cli
