// The program idle with the error log blinking and the offset window polling: CPU seconds
// per second of real time, over 10 s, against veltrane-sim on a pseudo-terminal through the
// real serial binding and the Qt event loop. Goal: at most 0.01 (1 % of a core).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "link/drive_link.h"
#include "link/system_serial_port.h"
#include "link/qt_wait_host.h"
#include "parameters/app_state.h"
#include "support/sim_drive.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::bench::Clock;
using veltrane::bench::NoLamp;
constexpr int kSeconds = 10;
constexpr double kGoal = 0.01;

class CountingMessages final : public veltrane::link::MessageService {
public:
    veltrane::link::MessageAnswer show(const veltrane::link::Message& message) override {
        ++shown;
        std::printf("    message: %s\n", qPrintable(message.text));
        return veltrane::link::MessageAnswer::Ok;
    }
    int shown = 0;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    veltrane::bench::SimulatedDrive sim;
    if (!sim.start("")) return 1;
    const QString device = sim.device();

    veltrane::parameters::AppState state;
    veltrane::link::SystemSerialPort port([device](int) { return device; });
    veltrane::link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::link::DriveLink link(state.link, port, host, messages, lamp);
    if (!port.open(1, QStringLiteral("38400,n,8,2")).ok) {
        std::printf("cannot open %s\n", qPrintable(device));
        return 1;
    }
    state.link.BaudKilo = 38;
    veltrane::ui::UiContext context{state, link};

    // The fresh drive's log has an over current in record 0: its LED blinks.
    veltrane::ui::diagnostics::Form4 errorLog(context);
    errorLog.show();
    veltrane::ui::diagnostics::Form7 offset(context);
    offset.show();
    offset.cmdBegin()->click();

    std::printf("Error log blinking, offset window polling veltrane-sim (%s), %d s:\n",
                qPrintable(device), kSeconds);
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    // exit(), not quit(): quit() first asks the windows to close, and the error log refuses
    // while a blink pass runs.
    QTimer::singleShot(kSeconds * 1000, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const double real = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;

    const double perSecond = cpu / real;
    std::printf("  CPU %.3f s over %.2f s real: %.4f CPU s per s (goal <= %.2f: %s)\n", cpu, real,
                perSecond, kGoal, perSecond <= kGoal ? "ok" : "over");
    std::printf("  readings now: %s\n", qPrintable(offset.controller().readingsLine()));
    std::printf("  messages shown: %d\n", messages.shown);
    offset.timer(veltrane::ui::diagnostics::OffsetTimer::Timer1)->stop();
    errorLog.timer1()->stop();
    port.close();
    sim.stop(3000);
    return 0;
}
