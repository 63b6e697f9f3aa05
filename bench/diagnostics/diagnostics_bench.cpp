// The diagnostics windows as a user runs them, against veltrane-sim on a pseudo-terminal
// through the real serial binding and the Qt event loop:
//   1. the offset window polling alone;
//   2. the same with the error log open and blinking two faults of record 0.
// For each: the offset window's reads per second, and CPU seconds per second of real time in the steady
// state. The windows are shown and polling before anything is measured, so the first paint,
// the fonts and the start of the drive are not counted: a user who leaves the windows open
// pays for them once, not every second.
// Goals: polling during the blink at 0.9 x or more of its rate alone; at most 0.01 CPU s/s.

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
#include "link/qt_serial_port.h"
#include "link/qt_wait_host.h"
#include "parameters/app_state.h"
#include "support/sim_drive.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::bench::Clock;
using veltrane::bench::CountingMessages;
using veltrane::bench::NoLamp;
constexpr int kWarmUpMs = 2000;
constexpr int kMeasureMs = 8000;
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

struct Figures {
    double readsPerSecond = 0;
    double cpuPerSecond = 0;
};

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

Figures measure(const ReadCounter& counter) {
    runFor(kWarmUpMs);
    const long readsStart = counter.reads;
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    runFor(kMeasureMs);
    const double real = std::chrono::duration<double>(Clock::now() - start).count();
    return {(counter.reads - readsStart) / real, (cpuSeconds() - cpuStart) / real};
}

void print(const char* what, const Figures& f) {
    std::printf("  %-34s %5.2f offset reads/s, %.4f CPU s per s\n", what, f.readsPerSecond,
                f.cpuPerSecond);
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
    veltrane::link::QtSerialPort port([device](int) { return device; });
    veltrane::link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::link::DriveLink link(state.link, port, host, messages, lamp);
    ReadCounter counter;
    link.setTrace(&counter.trace);
    if (!port.open(1, QStringLiteral("38400,n,8,2")).ok) {
        std::printf("cannot open %s\n", qPrintable(device));
        return 1;
    }
    state.link.BaudKilo = 38;
    veltrane::ui::UiContext context{state, link};

    std::printf("Offset window polling veltrane-sim (%s); %d s warm-up, %d s measured:\n",
                qPrintable(device), kWarmUpMs / 1000, kMeasureMs / 1000);
    veltrane::ui::diagnostics::Form7 offset(context);
    offset.show();
    offset.cmdBegin()->click();
    const Figures alone = measure(counter);
    print("alone:", alone);

    auto errorLog = std::make_unique<veltrane::ui::diagnostics::Form4>(context);
    errorLog->show();
    const Figures blinking = measure(counter);
    print("with the error log blinking 2 LEDs:", blinking);

    const double ratio =
        alone.readsPerSecond > 0 ? blinking.readsPerSecond / alone.readsPerSecond : 0;
    std::printf("  polling rate while blinking: %.2f x alone (goal >= %.1f: %s)\n", ratio,
                kRateGoal, ratio >= kRateGoal ? "ok" : "under");
    const double cpu = std::max(alone.cpuPerSecond, blinking.cpuPerSecond);
    std::printf("  CPU: at most %.4f s per s (goal <= %.2f: %s)\n", cpu, kCpuGoal,
                cpu <= kCpuGoal ? "ok" : "over");
    std::printf("  readings now: %s\n", qPrintable(offset.controller().readingsLine()));
    std::printf("  messages shown: %d\n", messages.shown);
    offset.timer(veltrane::ui::diagnostics::OffsetTimer::Timer1)->stop();
    errorLog->timer1()->stop();
    link.setTrace(nullptr);
    port.close();
    sim.stop(3000);
    return 0;
}
