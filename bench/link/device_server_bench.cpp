// Reading the sixteen-parameter set through a serial device server: ser2net on loopback in
// front of veltrane-sim on a pseudo-terminal, raw TCP, RFC 2217 and raw TCP behind TLS
// (certificates made with openssl for the run), against the same drive on its pseudo-terminal
// directly; the drive's timing and fast timing, alternating, and the open with the TLS
// handshake beside the plain connection. Printed, not judged by a test:
//
//   cmake --build build --target veltrane_device_server_bench &&
//   ./build/bench/link/veltrane_device_server_bench

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "device_server/tls_files.h"
#include "link/drive_link.h"
#include "link/line_port.h"
#include "link/qt_wait_host.h"
#include "parameters/app_state.h"
#include "support/ser2net_server.h"
#include "support/sim_drive.h"
#include "ui/main/parameter_commands.h"
#include "ui/toolkit/link_messages.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::CountingMessages;
using bench::median;
using bench::msSince;
using bench::NoLamp;

constexpr int kRuns = 5;
constexpr int kRegisters = 16;

class NoPointer final : public ui::BusyPointer {
public:
    void setBusy(bool) override {}
};

struct Figures {
    std::vector<double> drive;
    std::vector<double> fast;
    double openMs = 0;
    bool allRead = true;
};

Figures measure(const QString& name, const link::TlsSettings& tls = {}) {
    Figures figures;
    parameters::AppState state;
    parameters::BuildParameterNames(state);
    link::LinePort port([name](int) { return name; });
    port.setTlsSettings(tls);
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    NoPointer pointer;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state.link, port, host, messagesListener);
    veltrane::ui::ToolWindows windows;
    ui::main::ParameterCommands commands(ui::UiContext{state, driveLink, messages, lamp, windows},
                                         pointer);
    const auto start = Clock::now();
    const link::OpenResult opened = port.open(1, QStringLiteral("38400,n,8,2"));
    figures.openMs = msSince(start);
    if (!opened.ok) {
        std::printf("  cannot open: %s\n", qPrintable(opened.reason));
        figures.allRead = false;
        return figures;
    }
    state.link.BaudKilo = 38;
    for (int run = 0; run < kRuns; ++run) {
        for (bool useFast : {false, true}) {
            driveLink.setFastTiming(useFast);
            const auto begin = Clock::now();
            figures.allRead = commands.ReadAllParameters() && figures.allRead;
            (useFast ? figures.fast : figures.drive).push_back(msSince(begin));
        }
    }
    port.close();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf(
        "Reading the 16-parameter set (ReadAllParameters) from veltrane-sim: on its\n"
        "pseudo-terminal, and through ser2net on 127.0.0.1 (raw TCP, RFC 2217, raw TCP behind\n"
        "TLS with a CA file); LinePort +\n"
        "QtWaitHost, 38400 baud; %d runs each, the drive's timing and fast timing alternating\n",
        kRuns);
    // Two drives: ser2net takes a moment to let go of a device after a client leaves, so the
    // RFC 2217 port has its own.
    bench::SimulatedDrive sim;
    bench::SimulatedDrive second;
    bench::SimulatedDrive third;
    if (!sim.start("  ", {QStringLiteral("--steady")})) return 1;
    if (!second.start("  ", {QStringLiteral("--steady")})) return 1;
    if (!third.start("  ", {QStringLiteral("--steady")})) return 1;
    // An authority and a server certificate for 127.0.0.1 it signed, for the TLS port.
    const testing::TlsFiles certificates;
    if (!certificates.ok()) {
        std::printf("  cannot make the certificates: %s\n", qPrintable(certificates.why()));
        return 1;
    }
    link::TlsSettings tls;
    tls.caFile = certificates.path(QStringLiteral("ca.crt"));
    const QString device = sim.device();
    bench::Ser2netServer server;
    const quint16 raw = server.add(QStringLiteral("tcp"), device, QStringLiteral("38400n82"));
    const quint16 telnet =
        server.add(QStringLiteral("telnet(rfc2217)"), second.device(), QStringLiteral("38400n82"));
    const quint16 secured = server.add(certificates.accepter(QStringLiteral("server"), false),
                                       third.device(), QStringLiteral("38400n82"));
    if (!server.start()) {
        std::printf("  ser2net did not start (scripts/setup.sh installs it)\n");
        return 1;
    }
    const QString names[] = {device, QStringLiteral("tcp://127.0.0.1:%1").arg(raw),
                             QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnet),
                             QStringLiteral("tcp+tls://127.0.0.1:%1").arg(secured)};
    constexpr std::size_t kRaw = 1;
    constexpr std::size_t kTls = 3;
    std::vector<Figures> all;
    for (const QString& name : names) {
        all.push_back(measure(name, name.startsWith(QLatin1String("tcp+tls")) ? tls
                                                                              : link::TlsSettings{}));
    }

    // The drive's timing per register: 8 x WaitMs(1), pre-wait, the poll wait after the
    // reading, post-wait; every WaitMs(ms) needs the tick to advance by ms + 1. At 38400 baud
    // an 8-byte reply gives 52, 50 and 52 ms: 16 x (16 + 53 + 51 + 53) - 1 = 2767 ms.
    const int perRegisterTicks = 8 * 2 + 53 + 51 + 53;
    const double tickFloorMs = kRegisters * perRegisterTicks - 1.0;
    const double ptyFast = median(all[0].fast);
    std::printf("  tick floor of the drive's timing: %.0f ms\n", tickFloorMs);
    std::printf("  %-32s %9s %14s %14s %16s %14s\n", "port", "open", "drive timing", "x tick floor",
                "fast timing", "x pty's fast");
    bool allRead = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double drive = median(all[i].drive);
        const double fast = median(all[i].fast);
        allRead = allRead && all[i].allRead;
        std::printf("  %-32s %6.1f ms %11.1f ms %14.3f %13.1f ms %14.2f%s\n", qPrintable(names[i]),
                    all[i].openMs, drive, drive / tickFloorMs, fast, fast / ptyFast,
                    all[i].allRead ? "" : "  [SOME READS FAILED]");
    }
    std::printf(
        "  goals over loopback: drive timing <= 1.1 x its tick floor, fast timing <= 2 x "
        "the pseudo-terminal's\n");
    // TLS against raw TCP, the same server and drive program, side by side.
    const Figures& plain = all[kRaw];
    const Figures& secure = all[kTls];
    std::printf("  TLS against raw TCP:\n");
    std::printf("    %-28s %12s %12s %10s %s\n", "", "raw TCP", "TCP + TLS", "x raw", "goal");
    std::printf("    %-28s %9.1f ms %9.1f ms %10s %s\n", "open (TLS: with handshake)",
                plain.openMs, secure.openMs, "", "TLS open <= 300 ms");
    std::printf("    %-28s %9.1f ms %9.1f ms %10.3f %s\n", "set read, fast timing",
                median(plain.fast), median(secure.fast), median(secure.fast) / median(plain.fast),
                "<= 1.2 x");
    std::printf("    %-28s %9.1f ms %9.1f ms %10.3f %s\n", "set read, drive's timing",
                median(plain.drive), median(secure.drive),
                median(secure.drive) / median(plain.drive), "<= 1.02 x");
    server.stop();
    sim.stop(5000);
    second.stop(5000);
    third.stop(5000);
    return allRead ? 0 : 1;
}
