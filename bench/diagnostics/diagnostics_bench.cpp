// The diagnostics windows as a user runs them, against veltrane-sim on a pseudo-terminal
// through the real serial binding and the Qt event loop: the offset window polls and the error
// log shows two faults in record 0. The error log's blink is switched on and off in turns
// (5 s each, four times), so that both halves see the same machine, however busy it is.
// For each half: the offset window's reads per second, and CPU seconds per second of real
// time. The windows are shown and polling for 2 s before anything is measured: the first
// paint, the fonts and the start of the drive are paid once by a user, not every second, and
// the start-up's own CPU is printed apart.
// Goals: polling while blinking at 0.9 x or more of its rate without; at most 0.01 CPU s/s.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "link/drive_link.h"
#include "link/frame_trace.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "support/sim_drive.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::bench::Clock;
using veltrane::bench::CountingMessages;
using veltrane::bench::NoLamp;
constexpr int kWarmUpMs = 2000;
constexpr int kHalfMs = 5000;
constexpr int kRounds = 4;
constexpr double kRateGoal = 0.9;
constexpr double kCpuGoal = 0.01;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for ms, as the program does between the user's clicks.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the offset window's reads (registers 34 to 41) that went out.
struct ReadCounter {
    long reads = 0;
    veltrane::link::FrameTrace trace{[this](const std::string& line) {
        for (const char* reg : {"22", "23", "24", "25", "26", "27", "28", "29"}) {
            if (line.find(std::string(" TX 01 03 00 ") + reg + " 00 01") != std::string::npos) {
                ++reads;
            }
        }
    }};
};

// Reads, CPU seconds and real seconds summed over the halves of one kind.
struct Tally {
    long reads = 0;
    double cpu = 0;
    double real = 0;
    void add(const ReadCounter& counter, int ms) {
        const long readsStart = counter.reads;
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        runFor(ms);
        real += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds() - cpuStart;
        reads += counter.reads - readsStart;
    }
    double readsPerSecond() const { return real > 0 ? reads / real : 0; }
    double cpuPerSecond() const { return real > 0 ? cpu / real : 0; }
};

void print(const char* what, const Tally& t) {
    std::printf("  %-22s %5.2f offset reads/s, %.4f CPU s per s (%ld reads in %.1f s)\n", what,
                t.readsPerSecond(), t.cpuPerSecond(), t.reads, t.real);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Over current and phase error in record 0: two LEDs blink, 400 ms of every pass.
    veltrane::bench::SimulatedDrive sim;
    if (!sim.start("", {QStringLiteral("--steady"), QStringLiteral("--error-record"),
                        QStringLiteral("0=0x0009")})) {
        return 1;
    }
    const QString device = sim.device();

    veltrane::parameters::AppState state;
    veltrane::link::SystemSerialPort port([device](int) { return device; });
    veltrane::link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    veltrane::link::DriveLink link(state.link, port, host, messagesListener);
    ReadCounter counter;
    link.setTrace(&counter.trace);
    if (!port.open(1, QStringLiteral("38400,n,8,2")).ok) {
        std::printf("cannot open %s\n", qPrintable(device));
        return 1;
    }
    state.link.BaudKilo = 38;
    veltrane::ui::ToolWindows windows;
    veltrane::ui::UiContext context{state, link, messages, lamp, windows};

    std::printf("veltrane-sim on %s; record 0 holds over current and phase error\n",
                qPrintable(device));
    const double cpuAtStart = cpuSeconds();
    veltrane::ui::diagnostics::Form7 offset(context);
    offset.show();
    offset.cmdBegin()->click();
    veltrane::ui::diagnostics::Form4 errorLog(context);
    errorLog.show();
    runFor(kWarmUpMs);
    std::printf("  start-up and first %d s: %.3f CPU s (not counted below)\n", kWarmUpMs / 1000,
                cpuSeconds() - cpuAtStart);

    QTimer* blink = errorLog.timer1();
    Tally still;
    Tally blinking;
    for (int round = 0; round < kRounds; ++round) {
        blink->stop();
        runFor(500);  // a pass under way ends
        still.add(counter, kHalfMs);
        blink->start(veltrane::ui::diagnostics::kBlinkIntervalMs);
        blinking.add(counter, kHalfMs);
    }
    print("error log still:", still);
    print("error log blinking:", blinking);

    const double ratio = still.readsPerSecond() > 0
                             ? blinking.readsPerSecond() / still.readsPerSecond()
                             : 0;
    std::printf("  polling rate while blinking: %.2f x (goal >= %.1f: %s)\n", ratio, kRateGoal,
                ratio >= kRateGoal ? "ok" : "under");
    const double cpu = std::max(still.cpuPerSecond(), blinking.cpuPerSecond());
    std::printf("  CPU: at most %.4f s per s (goal <= %.2f: %s)\n", cpu, kCpuGoal,
                cpu <= kCpuGoal ? "ok" : "over");
    std::printf("  readings now: %s\n", qPrintable(offset.controller().readingsLine()));
    std::printf("  messages shown: %d\n", messages.shown);
    offset.timer(veltrane::ui::diagnostics::OffsetTimer::Timer1)->stop();
    blink->stop();
    link.setTrace(nullptr);
    port.close();
    sim.stop(3000);
    return 0;
}
