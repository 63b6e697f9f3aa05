// The main window with the program's tool windows under the offscreen platform, against the
// simulated drive: the program's set follows every write the drive took, whichever window
// made it, and a whole-set write that the drive did not take whole commits nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include "app/tool_windows.h"
#include "link/bytes.h"
#include "parameters/register_map.h"
#include "support/frames.h"
#include "support/main_window_rig.h"
#include "support/typing.h"
#include "ui/compare/compare_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/main/main_window.h"
#include "ui/property/property_window.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

const std::string kEepromCommitRequest = link::toHex(requestFrame(6, 12, 1));

struct DriveSetWindows : ::testing::Test, MainWindowRig {
    DriveSetWindows() {
        rig.drive.model().setReg(0, 1000);
        app::registerToolWindows(window, rig.context());
        window.show();
    }
    ~DriveSetWindows() override { rig.clock.clearEvents(); }

    // 1200 into Proportional Gain in Current Loop Tuning, tested on the drive, the window
    // closed again.
    void testAGain() {
        choose(MenuEntry::I_test);
        auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
        ASSERT_NE(loop, nullptr);
        rig.clock.runFor(100);
        enter(loop->textBox(0), QStringLiteral("1200"));
        rig.clock.runFor(100);
        ASSERT_EQ(rig.drive.model().reg(0), 1200);
        window.loadedWindow(WindowKind::CurrentLoop)->close();
        rig.clock.runFor(1000);
        rig.messages.shown.clear();
    }
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    bool sent(const std::string& frame) const {
        const auto all = requests();
        return std::find(all.begin(), all.end(), frame) != all.end();
    }
};

TEST_F(DriveSetWindows, SaveToDriveAfterATestWritesAndCommitsTheTestedGain) {
    connect();
    testAGain();
    rig.drive.clearTraffic();
    choose(MenuEntry::SaveToDrive);
    const auto frames = requests();
    ASSERT_EQ(frames.size(), std::size_t{parameters::kParameterCount + 1});
    EXPECT_EQ(frames.front(), link::toHex(requestFrame(6, 0, 1200)));
    EXPECT_EQ(frames.back(), kEepromCommitRequest);
    EXPECT_EQ(rig.drive.model().reg(0), 1200);
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{QStringLiteral("Download successfully!")});
}

TEST_F(DriveSetWindows, CompareAfterATestShowsTheTestedGainAsTheDrivesNow) {
    connect();
    testAGain();
    window.compareAction()->trigger();
    rig.clock.runPosted();
    auto* compare = tool<ui::compare::CompareWindow>(WindowKind::Compare);
    ASSERT_NE(compare, nullptr);
    QTableWidget* table = compare->table();
    ASSERT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("Drive now"));
    const int gain = parameters::entry::kProportionalGain;
    EXPECT_EQ(table->item(gain, 3)->text(), QStringLiteral("1000"));
    EXPECT_EQ(table->item(gain, 4)->text(), QStringLiteral("1200"));
}

// The drive silent for the four attempts at the set's first register, then answering again:
// the save stops there with one message naming it, and no commit goes out.
TEST_F(DriveSetWindows, ASaveTheDriveDidNotTakeWholeCommitsNothing) {
    connect();
    rig.messages.shown.clear();
    rig.drive.clearTraffic();
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 4;
    rig.drive.setFault(silent);
    choose(MenuEntry::SaveToDrive);
    rig.clock.runFor(1000);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text,
              QStringLiteral("Save To Drive stopped: the drive did not take register 0 "
                             "\"Proportional Gain\". Nothing was committed to the EEPROM. Check "
                             "the connection and try again."));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt!"));
    EXPECT_EQ(rig.messages.shown[0].icon, ui::MessageIcon::Warning);
    EXPECT_FALSE(sent(kEepromCommitRequest));
    EXPECT_EQ(requests(), std::vector<std::string>(4, link::toHex(requestFrame(6, 0, 1000))));
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
}

// A property-window write the drive did not take (all twelve attempts silent): the box and the
// set keep the typed value, the box says what the drive holds, the status bar counts it and
// Compare shows the drive's value beside it.
TEST_F(DriveSetWindows, APropertyWriteTheDriveDidNotTakeIsMarkedCountedAndCompared) {
    rig.drive.model().setReg(32, 8);
    connect();
    choose(MenuEntry::P_test);
    auto* property = tool<ui::property::Form3>(WindowKind::Property);
    ASSERT_NE(property, nullptr);
    rig.clock.runFor(200);
    QLineEdit* micro = property->box({ui::property::BoxArray::Text1, 8});
    ASSERT_NE(micro, nullptr);
    EXPECT_TRUE(micro->toolTip().isEmpty());
    const QString plainSheet = micro->styleSheet();
    rig.messages.shown.clear();
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 12;
    rig.drive.setFault(silent);
    enter(micro, QStringLiteral("16"));
    rig.clock.runFor(200);

    EXPECT_EQ(rig.drive.model().reg(32), 8);
    EXPECT_EQ(rig.messages.texts(),
              std::vector<QString>{QStringLiteral("Please check connection and restart!")});
    EXPECT_EQ(micro->text(), QStringLiteral("16"));
    EXPECT_EQ(rig.app.DriveParameters[parameters::entry::kMicroStep], 16.0F);
    EXPECT_EQ(micro->toolTip(),
              QStringLiteral("Not on the drive: the drive did not take this value and holds 8."));
    EXPECT_NE(micro->styleSheet(), plainSheet);
    EXPECT_TRUE(window.notInEepromButton()->isVisible());
    EXPECT_EQ(window.notInEepromButton()->text(), QStringLiteral("1 change not on the drive"));

    window.loadedWindow(WindowKind::Property)->close();
    rig.clock.runFor(1000);
    window.compareAction()->trigger();
    rig.clock.runPosted();
    auto* compare = tool<ui::compare::CompareWindow>(WindowKind::Compare);
    ASSERT_NE(compare, nullptr);
    const int row = parameters::entry::kMicroStep;
    EXPECT_EQ(compare->table()->item(row, 3)->text(), QStringLiteral("8"));
    EXPECT_EQ(compare->table()->item(row, 4)->text(), QStringLiteral("16 (drive: 8)"));
}

// An open property window across Save To Drive of a changed set (as File > Open leaves it):
// its microstep box shows what the drive then holds, and showing it sends nothing: the wire
// carries the save's sixteen writes and its commit only.
TEST_F(DriveSetWindows, AnOpenPropertyWindowShowsTheSetTheSaveWrote) {
    rig.drive.model().setReg(32, 8);
    connect();
    choose(MenuEntry::P_test);
    auto* property = tool<ui::property::Form3>(WindowKind::Property);
    ASSERT_NE(property, nullptr);
    rig.clock.runFor(200);
    QLineEdit* micro = property->box({ui::property::BoxArray::Text1, 8});
    ASSERT_NE(micro, nullptr);
    ASSERT_EQ(micro->text(), QStringLiteral("8"));
    rig.messages.shown.clear();
    rig.drive.clearTraffic();

    rig.app.DriveParameters[parameters::entry::kMicroStep] = 64.0F;
    choose(MenuEntry::SaveToDrive);
    rig.clock.runFor(3000);

    EXPECT_EQ(rig.drive.model().reg(32), 64);
    EXPECT_EQ(micro->text(), QStringLiteral("64"));
    const auto wire = requests();
    ASSERT_EQ(wire.size(), static_cast<std::size_t>(parameters::kParameterCount) + 1);
    EXPECT_EQ(wire.back(), kEepromCommitRequest);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), link::toHex(requestFrame(6, 32, 64))), 1);
}

}  // namespace
}  // namespace veltrane::testing
