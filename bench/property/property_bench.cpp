// The property window's load sequence against the simulated drive on a pseudo-terminal, with
// the real serial port and the real waits: measured time against the floor of its waits.
// Printed, not judged by a test:
//
//   cmake --build build --target veltrane_property_bench
//   ./build/bench/property/veltrane_property_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>

#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "support/sim_drive.h"
#include "ui/property/property_controller.h"
#include "ui/toolkit/link_messages.h"

namespace {

using namespace veltrane;
using namespace veltrane::ui::property;
using bench::Clock;
using bench::CountingMessages;
using bench::msSince;
using bench::NoLamp;

// An odd count, so the median printed at the end is a real middle run: index 5 / 2 = 2 of the
// sorted ratios.
constexpr int kRuns = 5;

// The window's controls as plain values; nothing is drawn.
class PlainView final : public PropertyView {
public:
    // The key packs array and index into one int, 16 indices to an array: array 1, index 3 gives
    // 19. Indices must stay below 16 or two boxes would share an entry. A box that was never
    // written reads as an empty text.
    QString boxText(BoxId box) const override {
        const auto found = boxes.find(static_cast<int>(box.array) * 16 + box.index);
        return found == boxes.end() ? QString() : found->second;
    }
    void setBoxText(BoxId box, const QString& text) override {
        // Must build the same key as boxText, which reads the text back.
        boxes[static_cast<int>(box.array) * 16 + box.index] = text;
    }
    void setBoxNotOnDrive(BoxId, const QString&) override {}
    void setSliderNotOnDrive(Slider, const QString&) override {}
    // Positions are really kept, because the controller can read back what it set; at() throws for
    // a slider outside the seven.
    int sliderPosition(Slider slider) const override {
        return sliders.at(static_cast<std::size_t>(slider));
    }
    void setSliderPosition(Slider slider, int position) override {
        sliders.at(static_cast<std::size_t>(slider)) = position;
    }
    void selectOption(int) override {}
    void selectStopType(int) override {}
    bool isChecked(int) const override { return true; }
    void setVelocityText(const QString&) override {}
    // A fixed answer: setCommandVisible drops its argument, so Start stays the one visible command
    // whatever the controller asks for.
    bool isCommandVisible(Command command) const override { return command == Command::Start; }
    void setCommandVisible(Command, bool) override {}
    void setCommandEnabled(Command, bool) override {}
    // The flag is how main learns that a load failed.
    void disableWindow() override { disabled = true; }
    void moveToOrigin() override {}
    void showWindow() override {}
    void setTakesInput(bool) override {}
    void setFocus(FocusTarget) override {}
    void closeLater() override {}

    std::map<int, QString> boxes;
    std::array<int, 7> sliders{0, 0, 0, 0, 0, 0, 10};
    bool disabled = false;
};

// Counts the requests by kind as they go out.
class CountingPort final : public link::SerialPort {
public:
    // Keeps a reference, so the wrapped port must outlive this one.
    explicit CountingPort(link::SerialPort& port) : m_port(port) {}
    link::OpenResult open(int n, const QString& settings) override {
        return m_port.open(n, settings);
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    void discardOutput() override { m_port.discardOutput(); }
    void discardInput() override { m_port.discardInput(); }
    int bytesWaiting() override { return m_port.bytesWaiting(); }
    link::Bytes readAll() override { return m_port.readAll(); }
    void write(const link::Bytes& bytes) override {
        // m_byte is the position inside the current 8-byte request, and the byte at position 1
        // tells the kind: 3 counts as a read, anything else as a write. This relies on the link
        // writing one byte per call, since the position moves by one per call, not by
        // bytes.size().
        if (m_byte == 1) (bytes.at(0) == 3 ? reads : writes)++;
        m_byte = (m_byte + 1) % 8;
        m_port.write(bytes);
    }
    int reads = 0;
    int writes = 0;

private:
    link::SerialPort& m_port;
    int m_byte = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::printf(
        "Property window load: 17 one-register reads (12 attempts, post-wait) and the write-backs\n"
        "that filling the controls causes, simulated drive on a pseudo-terminal, QtSerialPort +\n"
        "QtWaitHost, BaudKilo 38\n");
    bench::SimulatedDrive sim;
    if (!sim.start("    ")) return 1;
    const QString device = sim.device();
    std::printf("    drive on %s\n", qPrintable(device));

    parameters::AppState state;
    // The lambda ignores the port number, so the 1 given to open() below leads to the simulated
    // drive's device.
    link::SystemSerialPort serial([device](int) { return device; });
    CountingPort port(serial);
    link::QtWaitHost host;
    CountingMessages messages;
    NoLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    // The link gets the counting wrapper, not the serial port itself; otherwise no request would
    // be counted. It is declared after the objects it is given, so it is destroyed before them.
    link::DriveLink driveLink(state.link, port, host, messagesListener);
    const link::OpenResult opened = port.open(1, QStringLiteral("38400,n,8,2"));
    if (!opened.ok) {
        std::printf("    cannot open %s: %s\n", qPrintable(device), qPrintable(opened.reason));
        return 1;
    }
    // The link's waits depend on this value, and the floor below is worked out for 38; change both
    // together.
    state.link.BaudKilo = 38;
    veltrane::ui::ToolWindows windows;
    ui::UiContext ctx{state, driveLink, messages, lamp, windows};

    std::vector<double> runs;
    std::vector<double> floors;
    bool allDone = true;
    for (int run = 0; run < kRuns; ++run) {
        // View, session and controller are new for each run, so no load finds controls filled by
        // the one before. The link and the drive carry over.
        PlainView view;
        PropertySession session;
        PropertyController controller(ctx, session, view);
        // Only the totals restart; the port's byte position runs on, and is back at 0 when every
        // earlier request was sent whole.
        port.reads = 0;
        port.writes = 0;
        const auto start = Clock::now();
        controller.window().Load();
        runs.push_back(msSince(start));
        allDone = allDone && !view.disabled;

        // Every WaitMs(ms) needs the tick to advance by ms + 1. A read: 8 request bytes with
        // WaitMs(1), the pre-wait (80 / 38 + 50 = 52), the poll wait after the complete reply
        // (8 / 38 + 50 = 50) and the post-wait (52). A slider write-back has no post-wait; the
        // stop-mode write-back has one.
        const int pre = 52 + 1;
        // Integer division: 8 / 38 is 0, which leaves 50, and 80 / 38 is 2, which gives the 52
        // above.
        const int poll = 50 + 1;
        // 16 + 53 + 51 + 53 = 173 ms; a slider write, without the last 53, takes 120 ms.
        const int read = 8 * 2 + pre + poll + pre;
        const int sliderWrite = 8 * 2 + pre + poll;
        const int stopWrite = read;
        // One of the writes is the stop-mode write-back, which is added on its own.
        const int sliderWrites = port.writes - 1;
        // With 17 reads and 8 writes, for example: 17 x 173 + 7 x 120 + 173 - 1 = 3953 ms. The 1
        // ms comes off because the first wait may begin late in a tick.
        const double floor = port.reads * read + sliderWrites * sliderWrite + stopWrite - 1.0;
        floors.push_back(floor);
        std::printf(
            "    run %d: %d reads, %d writes; floor %d x %d + %d x %d + %d - 1 = %.0f ms; measured "
            "%.1f ms, ratio %.3f\n",
            run + 1, port.reads, port.writes, port.reads, read, sliderWrites, sliderWrite,
            stopWrite, floor, runs.back(), runs.back() / floor);
    }
    std::vector<double> ratios;
    // Each run is divided by its own floor, as the floor follows the requests counted in that run.
    for (std::size_t i = 0; i < runs.size(); ++i) ratios.push_back(runs[i] / floors[i]);
    std::sort(ratios.begin(), ratios.end());
    std::printf("    median ratio %.3f (goal 1.00 .. 1.05)%s\n", ratios[ratios.size() / 2],
                allDone ? "" : "  [A LOAD FAILED]");
    if (messages.shown > 0) std::printf("    %d messages shown\n", messages.shown);
    // Closed before the drive ends, so the port is not left open on a pseudo-terminal whose other
    // side is gone.
    port.close();
    sim.stop(3000);
    // A failed load or a missed goal shows only in the printed text; the exit code is 1 just when
    // the drive does not start or the port does not open.
    return 0;
}
