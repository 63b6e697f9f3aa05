// Figures for reading the sixteen-parameter set from the simulated drive on a pseudo-terminal,
// with the drive's timing and with fast timing, side by side in one run. The read is
// ParameterCommands::ReadAllParameters, as the command line's `read` does it. Printed, not
// judged by a test:
//
//   cmake --build build --target veltrane_read_set_bench &&
//   ./build/bench/link/veltrane_read_set_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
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
// The simulated drive answers 1.5 ms after a request's last byte (DriveModel::kReactionUs).
constexpr double kReactionMs = 1.5;

class NoPointer final : public ui::BusyPointer {
public:
    void setBusy(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf(
        "Reading the 16-parameter set (ReadAllParameters) from veltrane-sim on a pseudo-terminal\n"
        "(or VELTRANE_BENCH_PORT), %s + QtWaitHost, 38400 baud, BaudKilo 38; %d runs each,\n"
        "alternating\n",
        link::kSystemSerialPortName, kRuns);
    bench::SimulatedDrive sim;
    if (!sim.start("  ")) return 1;
    const QString device = sim.device();
    std::printf("  drive on %s\n", qPrintable(device));

    parameters::AppState state;
    parameters::BuildParameterNames(state);
    link::SystemSerialPort port([device](int) { return device; });
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    NoPointer pointer;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state.link, port, host, messagesListener);
    veltrane::ui::ToolWindows windows;
    ui::main::ParameterCommands commands(ui::UiContext{state, driveLink, messages, lamp, windows},
                                         pointer);
    const link::OpenResult opened = port.open(1, QStringLiteral("38400,n,8,2"));
    if (!opened.ok) {
        std::printf("  cannot open %s: %s\n", qPrintable(device), qPrintable(opened.reason));
        return 1;
    }
    state.link.BaudKilo = 38;

    std::vector<double> drive;
    std::vector<double> fast;
    bool allRead = true;
    for (int run = 0; run < kRuns; ++run) {
        for (bool useFast : {false, true}) {
            driveLink.setFastTiming(useFast);
            const auto start = Clock::now();
            allRead = commands.ReadAllParameters() && allRead;
            (useFast ? fast : drive).push_back(msSince(start));
        }
    }

    // The wire: each register is an 8-byte request and an 8-byte reply of 11-bit characters
    // at 38400 baud, and the drive's reaction time between them.
    const double wirePerRegisterMs = 16 * 11 * 1000.0 / 38400 + kReactionMs;
    const double wireFloorMs = kRegisters * wirePerRegisterMs;
    // The drive's timing: 8 x WaitMs(1), pre-wait, the poll wait after the reading, post-wait;
    // every WaitMs(ms) needs the tick to advance by ms + 1.
    const int preWait = driveLink.replyWaitMs();
    const int pollWait = driveLink.pollWaitMs();
    const int perRegisterTicks = 8 * (1 + 1) + (preWait + 1) + (pollWait + 1) + (preWait + 1);
    const double tickFloorMs = kRegisters * perRegisterTicks - 1.0;
    const double gapMs = static_cast<double>(driveLink.lineGapUs()) / 1000.0;

    std::printf(
        "  wire floor: 16 x (16 bytes x 11 bits / 38400 + %.1f ms reaction) = 16 x %.3f = %.1f ms\n"
        "    (fast timing adds the 3.5-character gap before each request but the first:\n"
        "    15 x %.3f = %.1f ms; the pseudo-terminal hands over the request at once, so\n"
        "    the request's own line time is not spent)\n"
        "  tick floor of the drive's timing: 16 x (8 x 2 + %d + %d + %d) - 1 = %.0f ms\n",
        kReactionMs, wirePerRegisterMs, wireFloorMs, gapMs, 15 * gapMs, preWait + 1, pollWait + 1,
        preWait + 1, tickFloorMs);
    std::printf("  %-5s %14s %14s\n", "run", "drive timing", "fast timing");
    for (int run = 0; run < kRuns; ++run) {
        std::printf("  %-5d %11.1f ms %11.1f ms\n", run + 1, drive[run], fast[run]);
    }
    const double driveMedian = median(drive);
    const double fastMedian = median(fast);
    std::printf(
        "  median: drive timing %.1f ms = %.3f x its tick floor (goal <= 1.05)\n"
        "          fast timing  %.1f ms = %.3f x the wire floor (goal <= 2)\n"
        "          fast is %.1f x quicker (goal >= 15)%s\n",
        driveMedian, driveMedian / tickFloorMs, fastMedian, fastMedian / wireFloorMs,
        driveMedian / fastMedian, allRead ? "" : "  [SOME READS FAILED]");
    if (messages.shown > 0) std::printf("  %d messages shown\n", messages.shown);

    port.close();
    sim.stop(5000);
    return allRead ? 0 : 1;
}
