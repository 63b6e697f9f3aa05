// The recorder beside the main window under the offscreen platform, against the simulated
// drive: a closed recorder leaves the line alone, and Exit answers whether the recorder is
// open, closed or in the middle of a sample.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QStatusBar>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "ui/main/main_window.h"
#include "ui/recorder/recorder_window.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

struct RecorderWindows : ::testing::Test, MainWindowRig {
    RecorderWindows() {
        app::registerToolWindows(window, rig.context());
        window.show();
        connect();
    }
    ~RecorderWindows() override { rig.clock.clearEvents(); }

    std::size_t requests() const { return rig.drive.requests().size(); }
    ui::recorder::RecorderWindow* recorder() const {
        return qobject_cast<ui::recorder::RecorderWindow*>(
            window.loadedWindow(WindowKind::Recorder));
    }
    QLabel* panel() { return window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1")); }
    void openRecorder() {
        window.recorderAction()->trigger();
        rig.clock.runPosted();
        ASSERT_NE(recorder(), nullptr);
    }
    // The program's event loop for ms of the drive's time: its timers, what it posted, and
    // the deletions of closed windows.
    void runEventLoop(std::uint32_t ms) {
        const std::uint64_t end = rig.clock.nowUs() + std::uint64_t{ms} * 1000;
        while (rig.clock.nowUs() < end) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            rig.clock.runFor(1);
        }
    }
};

// Closed from the event loop, between two samples: its file is a finished recording under
// its name, nothing more goes to the drive, and Exit then ends the program.
TEST_F(RecorderWindows, AClosedRecorderSendsNothingAndExitEnds) {
    openRecorder();
    const std::size_t atOpen = requests();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trip.csv"));
    ASSERT_EQ(recorder()->controller().recordToFile(path), QString());
    runEventLoop(2000);
    ASSERT_GT(requests(), atOpen + 10) << "the recorder samples while it is open";
    const std::size_t samples = recorder()->controller().samples();
    ASSERT_TRUE(recorder()->close());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the file has its name";
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    EXPECT_GE(static_cast<std::size_t>(lines.size()), samples) << "a header and every sample";
    const std::size_t atClose = requests();
    runEventLoop(5000);
    EXPECT_EQ(requests(), atClose);
    EXPECT_EQ(recorder(), nullptr);

    choose(MenuEntry::exit);
    runEventLoop(1000);
    EXPECT_TRUE(window.controller().isShutDown());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(requests(), atClose);
}

// The close comes while a sample is on the line (the user's click is handled inside the
// sample's wait): the status bar says the recorder closes once the link is free, and it does
// when the sample has its answer; then the line rests.
TEST_F(RecorderWindows, ACloseDuringASampleIsToldAndHappensWhenTheSampleEnds) {
    openRecorder();
    runEventLoop(1000);
    QString panelDuringWait;
    bool closedAtOnce = true;
    rig.clock.at(rig.clock.nowUs() + 5000, [&] {
        closedAtOnce = recorder()->close();
        panelDuringWait = panel()->text();
    });
    runEventLoop(500);
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(panelDuringWait.endsWith(QStringLiteral("Recorder closes when the link is free")))
        << panelDuringWait.toStdString();
    EXPECT_EQ(recorder(), nullptr);
    EXPECT_FALSE(panel()->text().contains(QStringLiteral("Recorder"))) << "said while it waited";
    const std::size_t closed = requests();
    runEventLoop(5000);
    EXPECT_EQ(requests(), closed);
}

// Exit chosen while the recorder samples, its click handled inside a sample's wait: the
// program ends (nothing is uncommitted, so nothing is asked).
TEST_F(RecorderWindows, ExitDuringASampleEndsTheProgram) {
    openRecorder();
    runEventLoop(1000);
    rig.clock.at(rig.clock.nowUs() + 5000, [&] { choose(MenuEntry::exit); });
    runEventLoop(2000);
    EXPECT_TRUE(window.controller().isShutDown());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(recorder(), nullptr);
    EXPECT_TRUE(rig.messages.shown.empty());
}

}  // namespace
}  // namespace veltrane::testing
