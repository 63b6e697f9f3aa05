// The main window with the program's tool windows under the offscreen platform, against the
// simulated drive: a set read only in part is not saved to the drive, and a line that goes in
// the middle of a sequence is told once, whichever window was talking.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

const QString kCheckConnection = QStringLiteral("Please check connection and restart!");
const QString kLost = QStringLiteral("The connection to the drive was lost.");

struct LostLineWindows : ::testing::Test, MainWindowRig {
    LostLineWindows() {
        app::registerToolWindows(window, rig.context());
        window.show();
        rig.messages.onShow = [this](const ui::Message&) {
            panelAtMessage.push_back(panel()->text());
        };
        // A pulled adapter reaches the main window from the event loop, as the port's signal.
        rig.clock.everyEvents([this] {
            if (rig.drive.vanished() && !lostTold) {
                lostTold = true;
                window.portLost(QStringLiteral("Input/output error"));
            }
        });
    }

    QLabel* panel() { return window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1")); }
    std::size_t requests() const { return rig.drive.requests().size(); }

    // The drive answers this many more requests, then its line goes.
    void lineGoesAfter(int answered) {
        sim::FaultConfig vanish{sim::Fault::Vanish};
        vanish.afterRequests = rig.drive.model().requestsReceived() + answered;
        rig.drive.setFault(vanish);
    }

    std::vector<QString> panelAtMessage;
    bool lostTold = false;
};

// A drive that falls silent after eight requests and answers again later: the connection's
// read stops at 9/16 with the design's one message, and "Save To Drive" then refuses to write
// the eight entries it never read (they hold the zeros of the start) and sends nothing. Read
// again as the message says, the set goes.
TEST_F(LostLineWindows, ASetReadToNineOfSixteenIsNotSavedToTheDrive) {
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.afterRequests = 8;
    silent.times = 12;  // the twelve attempts at Amplitude3, then the drive answers again
    rig.drive.setFault(silent);
    connect();
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kCheckConnection});
    ASSERT_EQ(panelAtMessage.size(), 1u);
    EXPECT_TRUE(panelAtMessage[0].endsWith(QStringLiteral("Reading parameters 9/16")))
        << panelAtMessage[0].toStdString();
    EXPECT_EQ(requests(), 8u + 12u);
    EXPECT_EQ(window.connectionDialog(), nullptr) << "a silent drive closes the dialog";
    ASSERT_TRUE(window.entryAction(MenuEntry::SaveToDrive)->isEnabled());

    rig.messages.shown.clear();
    choose(MenuEntry::SaveToDrive);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    const ui::Message& refused = rig.messages.shown[0];
    EXPECT_EQ(refused.text,
              QStringLiteral(
                  "Download refused: 8 of the 16 parameters (Amplitude3, Phase3, Idle Current, "
                  "Idle Current Delay, Input Pulse Filter Enable, Moderato Control Coefficient, "
                  "Input Pulse Mode and Motor Stop Mode) have not been read from the drive or "
                  "loaded from a file since the port was opened. Read the set again (Drive > "
                  "Connect To Drive: Close, then Open) or load a parameter file (File > Open). "
                  "Nothing was written."));
    EXPECT_EQ(refused.title, QStringLiteral("Prompt!"));
    EXPECT_EQ(refused.icon, ui::MessageIcon::Warning);
    EXPECT_EQ(requests(), 20u) << "nothing on the wire";

    // Drive > Connect To Drive: Close, then Open.
    connect();
    connect();
    EXPECT_EQ(requests(), 20u + 16u);
    rig.messages.shown.clear();
    choose(MenuEntry::SaveToDrive);
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{QStringLiteral("Download successfully!")});
    EXPECT_EQ(requests(), 36u + 17u);
}

// "Save To Drive" with the line gone after five writes: one message, naming the loss and the
// command; nothing after the write that met the loss, no commit.
TEST_F(LostLineWindows, ALineThatGoesDuringSaveToDriveIsToldOnce) {
    connect();
    ASSERT_TRUE(rig.messages.shown.empty());
    const std::size_t before = requests();
    lineGoesAfter(5);
    choose(MenuEntry::SaveToDrive);
    EXPECT_EQ(rig.messages.texts(),
              std::vector<QString>{QStringLiteral(
                  "The connection to the drive was lost; \"Save To Drive\" stopped there.")});
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Com Error!"));
    EXPECT_EQ(requests(), before + 6);
    EXPECT_FALSE(window.entryAction(MenuEntry::SaveToDrive)->isEnabled());
    EXPECT_EQ(panel()->text(), QStringLiteral("Connection lost"));
}

// The line goes during the connection's read: one message, and the dialog stays, offering
// "Open" again, which connects once the line is back.
TEST_F(LostLineWindows, ALineThatGoesDuringTheConnectReadLeavesTheDialogOfferingOpen) {
    lineGoesAfter(5);
    connect();
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kLost});
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog stays";
    EXPECT_EQ(dialog->openPort()->text(), QStringLiteral("Open"));
    EXPECT_TRUE(dialog->combo1(0)->isEnabled());
    EXPECT_FALSE(window.entryAction(MenuEntry::SaveToDrive)->isEnabled());
    EXPECT_EQ(requests(), 6u);

    rig.drive.setFault({});  // the adapter is back
    rig.messages.shown.clear();
    dialog->openPort()->click();
    rig.clock.runPosted();
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(requests(), 6u + 16u);
    EXPECT_EQ(window.connectionDialog(), nullptr);
    EXPECT_TRUE(window.entryAction(MenuEntry::SaveToDrive)->isEnabled());
}

// The property window's load and the offset window's polling meet the loss: one message each
// time, the main window's.
TEST_F(LostLineWindows, ALineThatGoesDuringThePropertyLoadIsToldOnce) {
    connect();
    lineGoesAfter(3);
    choose(MenuEntry::P_test);
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kLost});
    EXPECT_EQ(requests(), 16u + 4u);
}

TEST_F(LostLineWindows, ALineThatGoesWhileTheOffsetWindowPollsIsToldOnce) {
    connect();
    choose(MenuEntry::ZeroPointDebug);
    auto* offset = qobject_cast<ui::diagnostics::Form7*>(window.loadedWindow(WindowKind::Offset));
    ASSERT_NE(offset, nullptr);
    offset->cmdBegin()->click();  // "Read": the 500 ms timer runs
    lineGoesAfter(2);
    offset->controller().PollOffsets();  // the timer's tick
    rig.clock.runPosted();
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kLost});
    EXPECT_EQ(offset->cmdBegin()->text(), QStringLiteral("Read")) << "polling stopped";
    offset->controller().PollOffsets();  // a tick already on its way
    rig.clock.runPosted();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(requests(), 16u + 3u);
    offset->close();
}

}  // namespace
}  // namespace veltrane::testing
