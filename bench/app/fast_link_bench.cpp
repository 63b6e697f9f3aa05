// The windows with and without the fast link, side by side in one run, against veltrane-sim
// on a pseudo-terminal: the real windows (offscreen) over the real link. Printed, not judged
// by a test:
//
//   cmake --build build --target veltrane_fast_link_bench &&
//   ./build/bench/app/veltrane_fast_link_bench

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include "link/drive_link.h"
#include "link/frame_trace.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "support/sim_drive.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/property/property_window.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::median;
using bench::msSince;
using ui::main::MenuEntry;
using ui::main::WindowKind;

// Each round gives every row one sample per link mode, so a printed median rests on three samples.
constexpr int kRuns = 3;

// Answers every message with Ok (or Yes) and counts the ones that are not a success note.
class QuietMessages final : public ui::MessageService {
public:
    // Only the title decides what counts as a failure: a message titled "Com Error!" is printed
    // and counted, any other is answered in silence. The answer has to come at once, since nobody
    // can press a button in an offscreen run.
    ui::MessageAnswer show(const ui::Message& message) override {
        if (message.title == QStringLiteral("Com Error!")) {
            std::printf("  message: %s\n", qPrintable(message.text));
            ++failures;
        }
        return message.buttons == ui::MessageButtons::YesNo ? ui::MessageAnswer::Yes
                                                            : ui::MessageAnswer::Ok;
    }
    // Decides the exit code: main returns 1 when this is above zero.
    int failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::printf(
        "The windows' sequences with the drive's timing and with the fast link, against\n"
        "veltrane-sim on a pseudo-terminal (the real windows, offscreen; %s + QtWaitHost,\n"
        "38400 baud); median of %d runs each, alternating\n",
        link::kSystemSerialPortName, kRuns);
    bench::SimulatedDrive sim;
    if (!sim.start("  ", {"--steady"})) return 1;
    const QString device = sim.device();

    // Locals are destroyed in reverse order, so the window goes before the context, link, port and
    // state it is built on. Keep the window declared after them.
    parameters::AppState state;
    link::QtWaitHost host;
    // The port number is ignored, so whichever number is asked for leads to the simulated drive's
    // device.
    link::SystemSerialPort port([device](int) { return device; });
    QuietMessages messages;
    ui::StatusLampPanel lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state.link, port, host, messagesListener);
    veltrane::ui::ToolWindows windows;
    ui::UiContext context{state, driveLink, messages, lamp, windows};
    ui::main::MDIForm1 window(context, lamp);
    // The factories hold context by reference, which holds good because context outlives the
    // window.
    window.registerWindow(WindowKind::CurrentLoop, [&context](QWidget* parent) -> QWidget* {
        return new ui::current_loop::CurrentLoopWindow(context, parent);
    });
    window.registerWindow(WindowKind::Property, [&context](QWidget* parent) -> QWidget* {
        return new ui::property::Form3(context, parent);
    });
    window.registerWindow(WindowKind::ErrorLog, [&context](QWidget* parent) -> QWidget* {
        return new ui::diagnostics::Form4(context, parent);
    });
    window.show();
    std::unique_ptr<link::FrameTrace> trace;
    if (qEnvironmentVariableIsSet("VELTRANE_BENCH_TRACE")) {
        QString error;
        trace = link::FrameTrace::openFile(qEnvironmentVariable("VELTRANE_BENCH_TRACE"), error);
        driveLink.setTrace(trace.get());
    }

    // Each row goes through this pair of steps twice: the first row splits it between before and
    // timed, the others run it whole in before, and all repeat it in after. A new row should keep
    // to that count, because the rows share one window and one link and each starts from what the
    // last one left.
    const auto connectClick = [&] {
        window.controller().choose(MenuEntry::ConnectToDerive);
        window.connectionDialog()->openPort()->click();
    };
    const auto closeTool = [&](WindowKind kind) {
        // The error log refuses while its blink pass talks to the drive: asked again.
        const auto start = Clock::now();
        // Both signs must clear, the loaded window and the open flag. If the frame goes first, the
        // loop only handles events until the flag follows, for 5 s at most.
        while ((window.loadedWindow(kind) || windows.ToolWindowOpen) && msSince(start) < 5000) {
            if (QWidget* frame = window.loadedWindow(kind)) frame->close();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents() leaves deferred deletions alone and main never enters exec(), so
            // objects handed to deleteLater() are destroyed here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // A time-out is only printed; the run goes on and the exit code does not change.
        if (window.loadedWindow(kind) || windows.ToolWindowOpen) {
            std::printf("  a tool window did not close\n");
        }
    };

    struct Row {
        // Also the key of both sample maps, so two rows of the same name would mix their samples.
        const char* name;
        std::function<void()> before;  // not timed
        // Must return only when the sequence is done: the clock is read right after it, and work
        // left to a later event would not be counted.
        std::function<void()> timed;
        std::function<void()> after;  // not timed
    };
    const std::vector<Row> rows = {
        // The dialog's load (it lists the system's ports) is not the link's: only "Open".
        {"connect and read the set",
         [&] { window.controller().choose(MenuEntry::ConnectToDerive); },
         [&] { window.connectionDialog()->openPort()->click(); }, connectClick},
        {"property window's load", connectClick,
         [&] { window.controller().choose(MenuEntry::P_test); },
         [&] {
             closeTool(WindowKind::Property);
             connectClick();
         }},
        {"step test (Test)",
         [&] {
             // Connecting and opening the window happen here, so that the row times Test() and not
             // the window's load.
             connectClick();
             window.controller().choose(MenuEntry::I_test);
         },
         [&] {
             // Looked up afresh because every run opens and closes its own window. The tool sits
             // inside the frame, hence findChild.
             auto* frame = window.loadedWindow(WindowKind::CurrentLoop);
             auto* tool =
                 frame ? frame->findChild<ui::current_loop::CurrentLoopWindow*>() : nullptr;
             if (tool) tool->controller().Test();
         },
         [&] {
             closeTool(WindowKind::CurrentLoop);
             connectClick();
         }},
        {"opening the error log", connectClick,
         [&] { window.controller().choose(MenuEntry::ErrorLog); },
         [&] {
             closeTool(WindowKind::ErrorLog);
             connectClick();
         }},
        {"Save To Drive", connectClick, [&] { window.controller().choose(MenuEntry::SaveToDrive); },
         connectClick},
    };

    std::map<std::string, std::vector<double>> drive;
    std::map<std::string, std::vector<double>> fast;
    for (int run = 0; run < kRuns; ++run) {
        // Both modes run within each round, not in two blocks, so a slow spell of the machine
        // tends to touch both. Three rounds, two modes and five rows make 30 timed steps.
        for (const bool useFast : {false, true}) {
            window.setFastLink(useFast);
            for (const Row& row : rows) {
                row.before();
                const auto start = Clock::now();
                row.timed();
                (useFast ? fast : drive)[row.name].push_back(msSince(start));
                row.after();
            }
        }
    }
    window.setFastLink(false);

    std::printf("  %-26s %14s %14s %10s\n", "", "drive timing", "fast link", "quicker");
    for (const Row& row : rows) {
        // The last column is drive timing over fast link: medians of 120 ms and 10 ms print as
        // 12.0 x, and a value below 1 means the fast link was slower.
        const double d = median(drive[row.name]);
        const double f = median(fast[row.name]);
        std::printf("  %-26s %11.1f ms %11.1f ms %8.1f x\n", row.name, d, f, d / f);
    }
    std::printf(
        "  (goal: at least 10 x; the drive's own waits stay: 50 ms between the writes of\n"
        "  a set, the step's capture)\n");
    if (messages.failures > 0) std::printf("  %d failure messages\n", messages.failures);
    // The window closes while the simulator still runs, so anything sent on the way out still has
    // a drive to answer it.
    window.close();
    sim.stop(5000);
    // Only counted messages fail the run; a row short of the 10 x goal still ends with 0.
    return messages.failures == 0 ? 0 : 1;
}
