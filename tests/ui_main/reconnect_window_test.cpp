// A pseudo-terminal that vanishes under the windows and comes back at the same link, with a
// drive that lost what it was told meanwhile (a power cycle): the status bar says the port is
// back and offers to reconnect, nothing is written to it until the set was read again, and
// the parameters whose values differ are named. Real veltrane-sim processes, real time.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include "../cli/program_rig.h"
#include "link/drive_link.h"
#include "link/line_port.h"
#include "link/qt_wait_host.h"
#include "parameters/app_state.h"
#include "support/fakes.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MDIForm1;

// Processes events until done() or timeoutMs; false at the time-out.
template <typename Done>
bool waitUntil(link::WaitHost& host, Done done, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        host.processEvents(20);
    }
    return true;
}

TEST(ReconnectWindow, APortThatComesBackIsOfferedAndTheDifferingParametersAreNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("qz318");
    parameters::AppState app;
    link::QtWaitHost host;
    RecordingMessages messages;
    RecordingLamp recordingLamp;
    ui::LinkMessages listener{messages, recordingLamp};
    link::LinePort port([path](int) { return path; });
    link::DriveLink driveLink{app.link, port, host, listener};
    ui::ToolWindows windows;
    ui::UiContext context{app, driveLink, messages, recordingLamp, windows};
    ui::StatusLampPanel lamp;
    MDIForm1 window{context, lamp};
    window.setPortDescriber([path](int) { return path; });
    QObject::connect(&port, &link::LinePort::lost, &window,
                     [&window](const QString& reason) { window.portLost(reason); });
    window.setFastLink(true);
    window.show();
    QLabel* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);

    // The set read at connect (16 requests), a window's write of the proportional gain, then
    // the line goes at the next request.
    auto first = std::make_unique<SimDrive>(
        QStringList{"--link", path, "--fault", "vanish", "--after-requests", "17"});
    ASSERT_FALSE(first->device().isEmpty());
    app.link.PortNumber = 1;
    app.link.PortSettings = QStringLiteral("38400,n,8,2");
    window.controller().setDriveCommandsEnabled(false);
    ASSERT_TRUE(port.open(1, app.link.PortSettings).ok);
    app.link.BaudKilo = 38;
    driveLink.lineOpened();
    window.controller().setDriveCommandsEnabled(true);
    ASSERT_TRUE(window.controller().commands().ReadAllParameters());
    window.controller().connectedAndRead(window.controller().commands().lastReadRegisters());
    ASSERT_EQ(app.DriveParameters[0], 1000.0F);
    // As the current-loop window does: the drive acknowledges, the set follows.
    ASSERT_EQ(driveLink.write(0, 1200), link::TxResult::Done);
    app.DriveParameters[0] = 1200.0F;

    EXPECT_NE(driveLink.read(1), link::TxResult::Done);  // the line goes under this one
    ASSERT_TRUE(waitUntil(host, [&] { return panel->text().startsWith("Connection lost"); }));
    EXPECT_TRUE(driveLink.writesHeld());
    first.reset();  // the drive is off, its link gone
    ASSERT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(window.reconnectButton()->isVisible());

    // Plugged in again: a fresh drive at the same link, with its factory gains.
    SimDrive second({"--link", path});
    ASSERT_FALSE(second.device().isEmpty());
    ASSERT_TRUE(waitUntil(host, [&] { return window.reconnectButton()->isVisible(); }));
    EXPECT_EQ(panel->text(), "COM1 is back, fast link");
    EXPECT_EQ(window.reconnectButton()->text(), "Reconnect COM1");
    const std::size_t messagesBefore = messages.shown.size();

    window.reconnectButton()->click();

    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(window.reconnectButton()->isVisible());
    EXPECT_FALSE(driveLink.writesHeld()) << "the set was read whole";
    EXPECT_EQ(app.DriveParameters[0], 1000.0F) << "the drive's value";
    ASSERT_EQ(messages.shown.size(), messagesBefore + 1);
    const ui::Message& told = messages.shown.back();
    EXPECT_EQ(told.title, "Reconnected");
    EXPECT_TRUE(told.text.contains("Proportional Gain: the tool had 1200, the drive holds 1000"))
        << told.text.toStdString();
    EXPECT_FALSE(told.text.contains("Integral Gain")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("Nothing was written")) << told.text.toStdString();
    // Only reads went to the drive that came back.
    for (const QString& request : second.requests()) {
        EXPECT_TRUE(request.startsWith("01 03")) << request.toStdString();
    }
}

// Held writes: refused before a byte goes out, reads go on.
TEST(ReconnectWindow, HeldWritesAreRefusedBeforeAByteGoesOut) {
    SimDrive drive;
    parameters::AppState app;
    link::QtWaitHost host;
    RecordingMessages messages;
    RecordingLamp lamp;
    ui::LinkMessages listener{messages, lamp};
    const QString device = drive.device();
    link::LinePort port([device](int) { return device; });
    link::DriveLink driveLink{app.link, port, host, listener};
    ASSERT_TRUE(port.open(1, QStringLiteral("38400,n,8,2")).ok);
    app.link.BaudKilo = 38;
    driveLink.setFastTiming(true);
    driveLink.lineOpened();
    driveLink.holdWrites(true);
    EXPECT_EQ(driveLink.write(0, 1200), link::TxResult::Refused);
    EXPECT_EQ(driveLink.WriteRegisterChecked(1, 0, 1200), link::TxResult::Refused);
    EXPECT_FALSE(driveLink.SendRequest(1, 6, 0, 1200));
    EXPECT_EQ(driveLink.read(0), link::TxResult::Done);
    EXPECT_EQ(drive.requests(), QStringList{requestHex(3, 0, 1)});
}

}  // namespace
}  // namespace veltrane::testing
