#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QStringList>

#include "cli/cli_app.h"
#include "cli/cli_platform.h"
#include "link/codec.h"
#include "link/drive_link.h"
#include "link/virtual_clock.h"
#include "sim/sim_port.h"
#include "support/frames.h"

namespace veltrane::testing {

// The one read before the first write on a newly opened port: a write reply is a copy of the
// request, so only a read tells whether the line repeats our requests.
inline const std::string kLineProbeHex = "01 03 00 00 00 01 84 0A";

// Standard output that takes the first `room` bytes and then fails, as a full disk or a
// closed pipe does.
class FullDevice final : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        taken.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};

// The command line against the in-process simulated drive on the virtual clock, with
// standard output and standard error in buffers.
class CliRig final : public cli::CliPlatform {
public:
    CliRig() = default;
    QString sysRoot;

    link::WaitHost& host() override { return clock; }
    OpenedPort openPort(const QString& portArgument, bool demo,
                        const link::TlsSettings& tls) override {
        ++opens;
        lastTls = tls;
        lastPortArgument = portArgument;
        lastDemo = demo;
        if (!openError.isEmpty()) return {nullptr, portArgument, openError};
        drive.open(1, QStringLiteral("38400,n,8,2"));
        return {&drive, QStringLiteral("sim"), {}};
    }
    std::vector<link::NumberedPort> numberedPorts() override { return ports; }
    std::vector<link::KeptPort> keptPorts() override { return kept; }
    QStringList keptPortWarnings() override { return keptWarnings; }
    QString deviceForNumber(int number) override {
        const auto found = numbered.find(number);
        return found == numbered.end() ? QString() : found->second;
    }
    bool mayOpen(const QString& device) override { return !denied.contains(device); }
    bool deviceExists(const QString& device) override { return !missing.contains(device); }
    // The adapters' latency timers from a fake sysfs tree under sysRoot; none without one.
    link::AdapterLatency adapterLatency(const QString& device) override {
        if (sysRoot.isEmpty()) return {};
        return link::linuxAdapterLatency(device, -1, false, sysRoot);
    }
    // The link as the command gets it, before its first transaction.
    void linkReady(const link::DriveLink& link) override { readyExtraWaitUs = link.extraWaitUs(); }
    bool interrupted() override { return interruptFlag; }
    QByteArray readStandardInput(qint64 most) override { return standardInput.left(most); }

    // Runs veltrane-cli with these arguments; out and err hold what it printed. With
    // outRoom set, standard output fails once that many bytes have been taken.
    int run(const QStringList& arguments, bool errIsTerminal = false) {
        QBuffer outBuffer(&out);
        QBuffer errBuffer(&err);
        outBuffer.open(QIODevice::WriteOnly | QIODevice::Append);
        errBuffer.open(QIODevice::WriteOnly | QIODevice::Append);
        if (outRoom) {
            FullDevice full(*outRoom);
            const int code = cli::RunCli(arguments, *this, full, errBuffer, errIsTerminal);
            out += full.taken;
            return code;
        }
        return cli::RunCli(arguments, *this, outBuffer, errBuffer, errIsTerminal);
    }

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }

    std::vector<std::string> requestsHex() const {
        std::vector<std::string> hex;
        for (const auto& frame : drive.requests()) hex.push_back(link::toHex(frame));
        return hex;
    }

    link::VirtualClock clock{1000};
    sim::SimPort drive{clock};
    QByteArray out;
    QByteArray err;

    QString openError;
    int opens = 0;
    QString lastPortArgument;
    bool lastDemo = false;
    link::TlsSettings lastTls;
    std::vector<link::NumberedPort> ports;
    std::map<int, QString> numbered;
    std::vector<link::KeptPort> kept;
    QStringList keptWarnings;
    QStringList denied;
    QStringList missing;  // devices that are not there (a VELTRANE_COMn naming nothing)
    bool interruptFlag = false;
    QByteArray standardInput;
    std::optional<qint64> outRoom;
    // The link's extra reply wait when the command got it; none when no link was set up.
    std::optional<std::uint64_t> readyExtraWaitUs;
};

inline std::string frameHex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return link::toHex(requestFrame(function, reg, value));
}
inline std::string writeHex(std::uint16_t reg, std::uint16_t value) {
    return frameHex(link::kWriteRegister, reg, value);
}
inline std::string readHex(std::uint16_t reg, std::uint16_t count = 1) {
    return frameHex(link::kReadRegisters, reg, count);
}

}  // namespace veltrane::testing

// Failing expectations on QString show the text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
