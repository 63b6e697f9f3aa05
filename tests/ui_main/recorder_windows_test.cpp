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
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "parameters/register_map.h"
#include "ui/compare/compare_window.h"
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
    // the deletions of closed windows. What the link posted from a handler (the held events'
    // run at a transaction's end) runs before the next timer turn, as the program's posted
    // events do: on Windows a zero-interval timer is itself a posted event, which
    // sendPostedEvents would otherwise deliver first.
    void runEventLoop(std::uint32_t ms) {
        const std::uint64_t end = rig.clock.nowUs() + std::uint64_t{ms} * 1000;
        while (rig.clock.nowUs() < end) {
            QCoreApplication::processEvents();
            rig.clock.runPosted();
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

// The function code and register of a request on the wire.
int functionOf(const link::Bytes& request) {
    return request.size() > 1 ? request[1] : -1;
}
int registerOf(const link::Bytes& request) {
    return request.size() > 3 ? (request[2] << 8) | request[3] : -1;
}

// The samples of a CSV: none marks a pause, and from fromS on none is more than a second
// after the one before it. (The rig's waits run no window timers, so a command's own
// transactions before fromS leave an unmarked pause the program would mark.)
void expectNoPause(const QString& path, double fromS = 0.0) {
    const auto rows = csvTimes(path);
    ASSERT_GT(rows.size(), 200u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i].second.isEmpty()) << "a pause marked at " << rows[i].first;
        if (rows[i - 1].first < fromS) continue;
        EXPECT_LT(rows[i].first - rows[i - 1].first, 1.0) << "a pause at " << rows[i].first;
    }
}

// The boxes of the main window's commands that use no line, each held open ten seconds of
// the drive's time while the recorder records to a file: the samples go on inside them, the
// wire carries only the recorder's reads meanwhile, and the file marks no pause.
TEST_F(RecorderWindows, TheSamplesGoOnWhileACommandsBoxIsOpen) {
    struct Case {
        const char* name;
        QString box;
        ui::MessageAnswer answer;
        std::function<void(RecorderWindows&)> command;
    } const cases[] = {
        {"Save To Drive's closing message", QStringLiteral("Download successfully!"),
         ui::MessageAnswer::Ok, [](RecorderWindows& t) { t.choose(MenuEntry::SaveToDrive); }},
        {"Restore Factory Setting's closing message",
         QStringLiteral("Restore factory setting successfully."), ui::MessageAnswer::Ok,
         [](RecorderWindows& t) { t.choose(MenuEntry::RestoreFactorySetting); }},
        {"Restore Factory Setting's question", QStringLiteral("Are you sure to continue?"),
         ui::MessageAnswer::No,
         [](RecorderWindows& t) { t.choose(MenuEntry::RestoreFactorySetting); }},
        {"Exit's question about changes not in EEPROM", QString(), ui::MessageAnswer::Cancel,
         [](RecorderWindows& t) {
             // A write the drive took and nothing committed: Exit asks about it.
             ASSERT_EQ(t.rig.link.write(parameters::reg::kMicroStep, 16), link::TxResult::Done);
             t.choose(MenuEntry::exit);
             t.runEventLoop(10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.link.setFastTiming(true);
        openRecorder();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trip.csv"));
        ASSERT_EQ(recorder()->controller().recordToFile(path), QString());
        runEventLoop(1000);
        // The box stays up ten seconds of the drive's time, its event loop running as a
        // modal box's does.
        std::uint64_t heldUs = 0;
        double openedS = 0.0;
        std::size_t samplesInBox = 0;
        std::vector<link::Bytes> wireInBox;
        rig.messages.onShow = [&](const ui::Message& message) {
            const bool ours = c.box.isEmpty() ? message.buttons == ui::MessageButtons::YesNoCancel
                                              : message.text == c.box;
            if (!ours || heldUs != 0) return;
            const std::uint64_t openedUs = rig.clock.nowUs();
            openedS = recorder()->controller().recording().lastTimeS();
            const std::size_t samplesBefore = recorder()->controller().samples();
            const std::size_t wireBefore = requests();
            runEventLoop(10'000);
            heldUs = rig.clock.nowUs() - openedUs;
            samplesInBox = recorder()->controller().samples() - samplesBefore;
            const std::vector<link::Bytes> wire = rig.drive.requests();
            wireInBox.assign(wire.begin() + static_cast<std::ptrdiff_t>(wireBefore), wire.end());
            rig.messages.answers.push_front(c.answer);
        };
        c.command(*this);
        runEventLoop(1000);
        rig.messages.onShow = nullptr;
        ASSERT_GE(heldUs, 10'000'000u) << "the box came";
        EXPECT_GT(samplesInBox, 100u) << "samples came inside the box";
        for (const link::Bytes& request : wireInBox) {
            EXPECT_EQ(functionOf(request), 3) << "only the recorder's reads inside the box: "
                                              << link::toHex(request);
        }
        EXPECT_FALSE(window.controller().isShutDown());
        recorder()->controller().stopRecordingToFile();
        expectNoPause(path, openedS);
        EXPECT_TRUE(recorder()->controller().recording().gaps().empty());
        recorder()->close();
        runEventLoop(100);
        rig.messages.shown.clear();
    }
}

// A command chosen while Save To Drive's closing message is open (its click handled inside a
// sample's wait) follows after the message: a second Save To Drive, whose writes and commit
// are on the wire only once the box has closed, and whose message comes after the first.
TEST_F(RecorderWindows, ACommandChosenDuringTheClosingMessageFollowsIt) {
    rig.link.setFastTiming(true);
    openRecorder();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trip.csv"));
    ASSERT_EQ(recorder()->controller().recordToFile(path), QString());
    runEventLoop(1000);
    std::size_t wireAtClose = 0;
    std::size_t samplesInBox = 0;
    bool chosenInsideAWait = false;
    rig.messages.onShow = [&](const ui::Message& message) {
        if (message.text != QStringLiteral("Download successfully!") || wireAtClose != 0) return;
        const std::size_t samplesBefore = recorder()->controller().samples();
        runEventLoop(2000);
        rig.clock.at(rig.clock.nowUs() + 3000, [&] {
            chosenInsideAWait = rig.link.isBusy();
            choose(MenuEntry::SaveToDrive);
        });
        runEventLoop(8000);
        samplesInBox = recorder()->controller().samples() - samplesBefore;
        wireAtClose = requests();
    };
    choose(MenuEntry::SaveToDrive);
    runEventLoop(3000);
    rig.messages.onShow = nullptr;
    EXPECT_TRUE(chosenInsideAWait);
    EXPECT_GT(samplesInBox, 100u) << "samples came inside the box";
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{QStringLiteral("Download successfully!"),
                                                          QStringLiteral("Download successfully!")}));
    // Before the box closed, the first command's writes and commit, then only the recorder's
    // reads; the second command's writes and commit after it.
    const std::vector<link::Bytes> wire = rig.drive.requests();
    ASSERT_GT(wireAtClose, 0u);
    std::vector<std::size_t> commits;
    std::size_t writesAfter = 0;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (functionOf(wire[i]) != 6) continue;
        if (registerOf(wire[i]) == parameters::reg::kEepromCommit) commits.push_back(i);
        if (i >= wireAtClose) ++writesAfter;
    }
    ASSERT_EQ(commits.size(), 2u) << "a commit for each Save To Drive";
    EXPECT_LT(commits[0], wireAtClose);
    EXPECT_GE(commits[1], wireAtClose) << "the held command ran inside the box";
    EXPECT_GT(writesAfter, 10u) << "the set and its commit";
    for (std::size_t i = commits[0] + 1; i < wireAtClose; ++i) {
        EXPECT_EQ(functionOf(wire[i]), 3) << i << ": " << link::toHex(wire[i]);
    }
    recorder()->controller().stopRecordingToFile();
    expectNoPause(path);
}

// Compare's "File..." chosen inside a sample's wait: the file dialog opens once the sample
// has ended, and the samples go on inside it, held open ten seconds.
TEST_F(RecorderWindows, TheSamplesGoOnWhileComparesFileDialogIsOpen) {
    rig.link.setFastTiming(true);
    openRecorder();
    window.compareAction()->trigger();
    rig.clock.runPosted();
    auto* compare = tool<ui::compare::CompareWindow>(WindowKind::Compare);
    ASSERT_NE(compare, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trip.csv"));
    ASSERT_EQ(recorder()->controller().recordToFile(path), QString());
    runEventLoop(1000);
    bool answered = false;
    bool openedInsideAWait = false;
    std::uint64_t openedAtUs = 0;
    std::size_t samplesAtOpen = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (openedAtUs == 0) {
            openedAtUs = rig.clock.nowUs();
            samplesAtOpen = recorder()->controller().samples();
            openedInsideAWait = rig.link.isBusy();
        }
        if (rig.clock.nowUs() - openedAtUs < 10'000'000 && !::testing::Test::HasFailure() &&
            watchStarted.elapsed() < 3000) {
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
    watchStarted.start();
    watch.start();
    bool choseInsideAWait = false;
    rig.clock.at(rig.clock.nowUs() + 5000, [&] {
        choseInsideAWait = rig.link.isBusy();
        Q_EMIT compare->firstBox()->activated(static_cast<int>(ui::compare::SetSource::File));
    });
    runEventLoop(1000);
    watch.stop();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(choseInsideAWait);
    EXPECT_FALSE(openedInsideAWait) << "the dialog waited for the sample's end";
    EXPECT_GE(rig.clock.nowUs() - openedAtUs, 10'000'000u) << "samples came inside the dialog";
    EXPECT_GT(recorder()->controller().samples() - samplesAtOpen, 200u);
    EXPECT_EQ(compare->controller().first(), ui::compare::SetSource::AtConnect) << "cancelled";
    recorder()->controller().stopRecordingToFile();
    expectNoPause(path);
}

}  // namespace
}  // namespace veltrane::testing
