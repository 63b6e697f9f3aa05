// The recorder beside the main window under the offscreen platform, against the simulated
// drive: a closed recorder leaves the line alone, and Exit answers whether the recorder is
// open, closed or in the middle of a sample.

#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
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
namespace rec = veltrane::recorder;

struct RecorderWindows : ::testing::Test, MainWindowRig {
    RecorderWindows() {
        app::registerToolWindows(window, rig.context());
        window.show();
        connect();
    }
    ~RecorderWindows() override { rig.clock.clearEvents(); }
    QElapsedTimer watchStarted;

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

// The CSV's lines as (time, gap) pairs.
std::vector<std::pair<double, QByteArray>> csvTimes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::pair<double, QByteArray>> rows;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    EXPECT_TRUE(lines.value(0).endsWith(",gap_s"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        rows.emplace_back(cells.front().toDouble(), cells.back());
    }
    return rows;
}

// Ten seconds in which the recorder cannot read: another window's sequence holds the link, or
// a modal box opened inside a sample's wait holds the sample up. The file marks the pause with
// its length on the first sample after it; no other pause between two samples is longer
// than a second.
TEST_F(RecorderWindows, AnUnavoidablePauseIsMarkedInTheFileWithItsLength) {
    struct Case {
        const char* name;
        std::function<void(RecorderWindows&)> pause;
    } const cases[] = {
        {"another window's sequence",
         [](RecorderWindows& t) {
             const link::DriveLink::Sequence sequence(t.rig.link);
             t.runEventLoop(10'000);
         }},
        {"a box inside a sample's wait",
         [](RecorderWindows& t) {
             t.rig.clock.at(t.rig.clock.nowUs() + 5000, [&t] { t.rig.clock.advanceMs(10'000); });
             t.runEventLoop(11'000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderWindows& t = *this;
        t.rig.link.setFastTiming(true);
        t.openRecorder();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trip.csv"));
        ASSERT_EQ(t.recorder()->controller().recordToFile(path), QString());
        t.runEventLoop(2000);
        c.pause(t);
        t.runEventLoop(2000);
        t.recorder()->controller().stopRecordingToFile();
        const auto rows = csvTimes(path);
        ASSERT_GT(rows.size(), 50u);
        int marked = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const double dt = rows[i].first - rows[i - 1].first;
            if (rows[i].second.isEmpty()) {
                EXPECT_LT(dt, 1.0) << "an unmarked pause at " << rows[i].first;
                continue;
            }
            ++marked;
            EXPECT_NEAR(rows[i].second.toDouble(), 10.0, 0.2) << rows[i].first;
            EXPECT_LE(rows[i].second.toDouble(), dt + 1e-3);
        }
        EXPECT_EQ(marked, 1);
        ASSERT_EQ(t.recorder()->controller().recording().gaps().size(), 1u);
        EXPECT_EQ(rec::GapText(t.recorder()->controller().recording().gaps()[0]).left(17),
                  QStringLiteral("no samples for 10"));
        t.recorder()->close();
        t.runEventLoop(100);
    }
}

// The recorder's own "Record to file" dialog, held open ten seconds: the samples go on
// inside it, with no pause.
TEST_F(RecorderWindows, TheSamplesGoOnWhileTheRecordDialogIsOpen) {
    rig.link.setFastTiming(true);
    openRecorder();
    runEventLoop(1000);
    bool answered = false;
    std::uint64_t openedAtUs = 0;
    // The dialog, once open, is answered after ten seconds of the drive's time; a dialog in
    // which no sample comes is answered by the wall clock instead, and the test fails.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (openedAtUs == 0) openedAtUs = rig.clock.nowUs();
        if (rig.clock.nowUs() - openedAtUs < 10'000'000 &&
            !::testing::Test::HasFailure() && watchStarted.elapsed() < 3000) {
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
    watchStarted.start();
    watch.start();
    QApplication::setActiveWindow(recorder());
    // The click comes inside a sample's wait, as it does while the recorder samples.
    rig.clock.at(rig.clock.nowUs() + 5000, [this] { recorder()->recordButton()->click(); });
    runEventLoop(1000);
    watch.stop();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(recorder()->recordButton()->isChecked()) << "cancelled";
    EXPECT_GE(rig.clock.nowUs() - openedAtUs, 10'000'000u) << "samples came inside the dialog";
    // The samples of the dialog's ten seconds are in the recording, with no pause.
    const std::vector<double>& times = recorder()->controller().recording().times();
    ASSERT_GT(times.size(), 200u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_LT(times[i] - times[i - 1], 1.0) << times[i];
    }
    EXPECT_TRUE(recorder()->controller().recording().gaps().empty());
}

}  // namespace
}  // namespace veltrane::testing
