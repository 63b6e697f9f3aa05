// Figures for a line that repeats our requests (a two-wire RS-485 adapter), against a plain
// line, and for the fast read of the set in runs of consecutive registers against one
// register a request; side by side in one run, against veltrane-sim on pseudo-terminals.
// Printed, not judged by a test:
//
//   cmake --build build --target veltrane_echo_line_bench &&
//   ./build/bench/link/veltrane_echo_line_bench

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "parameters/parameter_transfer.h"
#include "parameters/register_map.h"
#include "support/sim_drive.h"
#include "ui/toolkit/link_messages.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::CountingMessages;
using bench::median;
using bench::msSince;
using bench::NoLamp;

constexpr int kRuns = 3;

// One simulated drive on its own pseudo-terminal with a link on it.
struct Line {
    // Members are destroyed in reverse order, so driveLink goes first, before the listener, host,
    // port and state it was built from; keep it last.
    bench::SimulatedDrive sim;
    parameters::AppState state;
    std::unique_ptr<link::SystemSerialPort> port;
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    std::unique_ptr<link::DriveLink> driveLink;

    // False when the drive does not start or the port does not open. port and driveLink are null
    // until this has run, so callers dereference them only after it returned true.
    bool start(const QStringList& options) {
        if (!sim.start("  ", options + QStringList{"--steady"})) return false;
        const QString device = sim.device();
        // The lambda ignores the port number and holds its own copy of the device name, so open(1,
        // ...) below reaches this line's pseudo-terminal.
        port = std::make_unique<link::SystemSerialPort>([device](int) { return device; });
        driveLink = std::make_unique<link::DriveLink>(state.link, *port, host, messagesListener);
        if (!port->open(1, QStringLiteral("38400,n,8,2")).ok) return false;
        // 38400 baud in whole thousands. The link's waits are computed from it: for an 8-byte
        // reply the pre-wait is 8 x 10 div 38 + 50 = 52 ms.
        state.link.BaudKilo = 38;
        driveLink->lineOpened();
        return true;
    }
};

// One time per measured operation; ok turns false at the first failure and stays so.
struct Figures {
    std::vector<double> ms;
    bool ok = true;
};

// The values read are thrown away; only a result of Done counts as success.
bool readSet(link::DriveLink& link, parameters::SetReadShape shape) {
    std::array<float, parameters::kParameterCount> values{};
    return parameters::ReadParameterSet(link, values, nullptr, shape).result ==
           link::TxResult::Done;
}

bool writeSet(link::DriveLink& link) {
    parameters::WriteSetOptions options;
    options.stopAtFirstFailure = true;
    return parameters::WriteParameterSet(link, parameters::FactoryDefaults(), options).complete();
}

// The operation stands left of && so that it still runs after an earlier failure. A failed run's
// time is recorded too, so the median of a row marked [FAILED] may include it.
void measure(Figures& figures, const std::function<bool()>& operation) {
    const auto start = Clock::now();
    figures.ok = operation() && figures.ok;
    figures.ms.push_back(msSince(start));
}

// The ratio is echoing over plain: 2800 ms plain and 2870 ms echoing print 1.025 x. The goal is
// only text beside it and is not compared.
void row(const char* what, const Figures& plain, const Figures& echo, const char* goal) {
    const double p = median(plain.ms);
    const double e = median(echo.ms);
    std::printf("  %-34s %9.1f ms %9.1f ms  %.3f x (%s)%s\n", what, p, e, e / p, goal,
                plain.ok && echo.ok ? "" : "  [FAILED]");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf(
        "The set read and written through a plain line and through one that repeats our\n"
        "requests (veltrane-sim --echo), %s + QtWaitHost, 38400 baud; median of %d runs each,\n"
        "alternating\n",
        link::kSystemSerialPortName, kRuns);
    Line plain;
    Line echo;
    if (!plain.start({}) || !echo.start({"--echo"})) return 1;
    // The first read learns each line.
    if (!readSet(*plain.driveLink, parameters::SetReadShape::OneRegisterARequest) ||
        !readSet(*echo.driveLink, parameters::SetReadShape::OneRegisterARequest)) {
        std::printf("  the first read failed\n");
        return 1;
    }
    // A line learnt wrongly is only reported here; the measurements still run.
    std::printf("  learnt: plain line %s, echoing line %s\n",
                plain.driveLink->lineEcho() == link::LineEcho::Plain ? "plain" : "NOT PLAIN",
                echo.driveLink->lineEcho() == link::LineEcho::Echoes ? "echoes" : "NOT ECHOING");

    Figures readPlain, readEcho, writePlain, writeEcho, fastPlain, fastEcho, fastWritePlain,
        fastWriteEcho, singles, runs;
    for (int run = 0; run < kRuns; ++run) {
        // Both lines take their turn in every round, so a slow spell of the machine does not fall
        // on one of them alone.
        for (Line* line : {&plain, &echo}) {
            link::DriveLink& l = *line->driveLink;
            const bool isEcho = line == &echo;
            l.setFastTiming(false);
            measure(isEcho ? readEcho : readPlain,
                    [&] { return readSet(l, parameters::SetReadShape::OneRegisterARequest); });
            measure(isEcho ? writeEcho : writePlain, [&] { return writeSet(l); });
            // Fast timing stays on for the plain line after this loop, and the two reads below it
            // depend on that.
            l.setFastTiming(true);
            measure(isEcho ? fastEcho : fastPlain,
                    [&] { return readSet(l, parameters::SetReadShape::OneRegisterARequest); });
            measure(isEcho ? fastWriteEcho : fastWritePlain, [&] { return writeSet(l); });
        }
        link::DriveLink& l = *plain.driveLink;
        // The single reads are timed again, right beside the reads in runs, instead of taking
        // fastPlain, whose reads have the echoing line's turn after them.
        measure(singles, [&] { return readSet(l, parameters::SetReadShape::OneRegisterARequest); });
        measure(runs, [&] { return readSet(l, parameters::SetReadShape::Runs); });
    }

    std::printf("  %-34s %12s %12s\n", "", "plain", "echoing");
    row("read of the set, drive's timing", readPlain, readEcho, "goal <= 1.05");
    row("write of the set, drive's timing", writePlain, writeEcho, "goal <= 1.05");
    row("read of the set, fast timing", fastPlain, fastEcho, "goal <= 1.05");
    row("write of the set, fast timing", fastWritePlain, fastWriteEcho, "goal <= 1.05");
    const double s = median(singles.ms);
    const double r = median(runs.ms);
    // The 16 and 9 are fixed text, not counted here. In the tool's reading order the registers
    // group as 0-1, 31-32, 64-65, 68-69, 72-73, 78-80, 153, 255 and 33, which makes nine requests.
    std::printf(
        "  fast read of the set, plain line: 16 single reads %.1f ms, 9 reads in runs %.1f ms:\n"
        "    %.3f x (goal <= 0.65)%s\n",
        s, r, r / s, singles.ok && runs.ok ? "" : "  [FAILED]");
    const int shown = plain.messages.shown + echo.messages.shown;
    if (shown > 0) std::printf("  %d messages shown\n", shown);

    plain.port->close();
    echo.port->close();
    plain.sim.stop(5000);
    echo.sim.stop(5000);
    // Exit code 1 is kept for a line that does not start or a failed first read; later failures
    // show only as [FAILED] in the output.
    return 0;
}
