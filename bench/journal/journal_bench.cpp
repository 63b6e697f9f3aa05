// What the journal of changes costs a write: the journal's own work per acknowledged write
// (with and without the open "Changes" window's refresh), and single-register writes to
// veltrane-sim on a pseudo-terminal with the drive's timing, with and without the journal
// listening. Printed, not judged by a test:
//
//   cmake --build build --target veltrane_journal_bench &&
//   ./build/bench/journal/veltrane_journal_bench

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "parameters/change_journal.h"
#include "support/sim_drive.h"
#include "ui/journal/changes_controller.h"
#include "ui/main/parameter_commands.h"
#include "ui/toolkit/link_messages.h"

namespace {

using namespace veltrane;
using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kAcknowledgements = 2000;
constexpr int kWrites = 40;

// The "Changes" window as its controller sees it: it takes the lines as the widget would.
class ListView final : public ui::journal::ChangesView {
public:
    void showLines(const QStringList& lines) override { shown = lines; }
    void appendLines(const QStringList& lines) override { shown += lines; }
    void setMarked(const std::vector<std::size_t>&) override {}
    void setRevertEnabled(bool) override {}
    void copyToClipboard(const QString&) override {}
    QStringList shown;
};

// Microseconds per acknowledged write, over kAcknowledgements writes to alternating registers.
double perAcknowledgementUs(parameters::ChangeJournal& journal) {
    const auto start = Clock::now();
    for (int i = 0; i < kAcknowledgements; ++i) {
        journal.acknowledged(i % 2 == 0 ? 32 : 153, static_cast<std::uint16_t>(i));
    }
    return msSince(start) * 1000.0 / kAcknowledgements;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    parameters::AppState state;
    parameters::BuildParameterNames(state);

    std::printf("The journal's work per acknowledged write, %d writes:\n", kAcknowledgements);
    {
        parameters::ChangeJournal journal(state);
        journal.start({});
        std::printf("  journal alone:                         %.2f us a write\n",
                    perAcknowledgementUs(journal));
    }
    {
        // The open window redraws its whole list at every write: the cost grows with the lines.
        parameters::ChangeJournal journal(state);
        journal.start({});
        ListView view;
        bench::CountingMessages messages;
        bench::NoLamp lamp;
        // The controller only needs the link for Revert; a closed port never sends.
        link::SystemSerialPort port([](int) { return QString(); });
        link::QtWaitHost host;
        veltrane::ui::LinkMessages messagesListener{messages, lamp};
        link::DriveLink driveLink(state.link, port, host, messagesListener);
        veltrane::ui::ToolWindows windows;
        ui::journal::ChangesController controller(
            ui::UiContext{state, driveLink, messages, lamp, windows}, journal, view);
        std::printf("  with the Changes window open (0..%d lines): %.2f us a write on average\n",
                    kAcknowledgements, perAcknowledgementUs(journal));
    }

    std::printf(
        "Single-register writes to veltrane-sim with the drive's timing, %d each, "
        "alternating:\n",
        kWrites);
    bench::SimulatedDrive sim;
    if (!sim.start("  ")) return 1;
    const QString device = sim.device();
    link::SystemSerialPort port([device](int) { return device; });
    link::QtWaitHost host;
    bench::CountingMessages messages;
    bench::NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    link::DriveLink driveLink(state.link, port, host, messagesListener);
    if (!port.open(1, QStringLiteral("38400,n,8,2")).ok) {
        std::printf("  cannot open %s\n", qPrintable(device));
        return 1;
    }
    state.link.BaudKilo = 38;
    parameters::ChangeJournal journal(state);
    journal.start({});
    std::vector<double> without;
    std::vector<double> with;
    for (int i = 0; i < kWrites; ++i) {
        for (bool listening : {false, true}) {
            driveLink.setWriteListener(listening ? &journal : nullptr);
            const auto start = Clock::now();
            driveLink.write(32, static_cast<float>(1 + i % 8));
            (listening ? with : without).push_back(msSince(start));
        }
    }
    driveLink.setWriteListener(nullptr);
    std::printf("  median without the journal %.2f ms, with it %.2f ms (%zu lines written)\n",
                median(without), median(with), journal.lines().size());
    sim.stop(2000);
    return 0;
}
