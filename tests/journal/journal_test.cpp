// The journal of changes fed by the link's acknowledged writes, and Revert on the wire.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_view.h"
#include "link/bytes.h"
#include "parameters/change_journal.h"
#include "parameters/gain_tuner.h"
#include "parameters/journal_revert.h"
#include "parameters/register_map.h"
#include "parameters/step_test.h"
#include "support/frames.h"
#include "support/rig.h"
#include "ui/journal/changes_controller.h"
#include "ui/main/parameter_commands.h"

namespace veltrane::ui::journal {
namespace {

using parameters::JournalKind;
using parameters::StoredRegister;
using testing::requestFrame;

// The program's pieces around the journal: the link on the simulated drive with the journal
// listening, the whole-set commands, and the "Changes" controller over a fake window.
struct JournalRig {
    JournalRig() {
        rig.link.setWriteListener(&journal);
        journal.setSourceNamer([this] { return source; });
        journal.setClock([] { return QTime(12, 3, 41); });
        for (int i = 0; i < parameters::kParameterCount; ++i)
            rig.drive.model().setReg(StoredRegister(i), static_cast<std::uint16_t>(100 + i));
        parameters::BuildParameterNames(rig.app);
    }
    ~JournalRig() { rig.link.setWriteListener(nullptr); }

    // The port opened and the set was read, as the connection dialog does it.
    void connect() {
        ASSERT_TRUE(commands.ReadAllParameters());
        journal.start(commands.lastReadRegisters());
        rig.drive.clearTraffic();
    }
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    static std::string hex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
        return link::toHex(requestFrame(function, reg, value));
    }

    testing::Rig rig;
    testing::RecordingBusy busy;
    ui::main::ParameterCommands commands{
        ui::UiContext{rig.app, rig.link, rig.messages, rig.lamp, rig.windows}, busy};
    parameters::ChangeJournal journal{rig.app};
    QString source = QStringLiteral("Property");
    test::FakeChangesView view;
};

TEST(ChangeJournal, EveryAcknowledgedWriteIsALineWithItsValueBeforeAndAfter) {
    JournalRig j;
    j.connect();
    EXPECT_TRUE(j.journal.lines().empty());

    ASSERT_EQ(j.rig.link.write(32, 16), link::TxResult::Done);  // microstep, read as 103
    ASSERT_EQ(j.rig.link.write(32, 8), link::TxResult::Done);   // and again
    ASSERT_EQ(j.rig.link.write(2, 1), link::TxResult::Done);    // test mode: never read
    ASSERT_EQ(j.rig.link.read(0), link::TxResult::Done);        // reads are not changes
    j.rig.drive.setFault({sim::Fault::Silent, 0});
    EXPECT_EQ(j.rig.link.write(0, 5, 2), link::TxResult::GaveUp);  // never acknowledged
    j.rig.drive.setFault({});
    j.source = QStringLiteral("Save To Drive");
    ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
    j.source = QStringLiteral("Restore Factory Setting");
    {
        const parameters::ChangeJournal::FactoryRestore restoring(j.journal);
        ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
    }

    const auto& lines = j.journal.lines();
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(parameters::journalLineText(lines[0]),
              QStringLiteral("12:03:41  Property  register 32 User Set Micro Step: 103 -> 16"));
    EXPECT_EQ(parameters::journalLineText(lines[1]),
              QStringLiteral("12:03:41  Property  register 32 User Set Micro Step: 16 -> 8"));
    EXPECT_EQ(parameters::journalLineText(lines[2]),
              QStringLiteral("12:03:41  Property  register 2 Step test mode: ? -> 1"));
    EXPECT_EQ(lines[3].kind, JournalKind::EepromCommit);
    EXPECT_EQ(parameters::journalLineText(lines[3]),
              QStringLiteral("12:03:41  Save To Drive  EEPROM commit"));
    EXPECT_EQ(lines[4].kind, JournalKind::FactoryRestore);
    EXPECT_EQ(j.journal.text().count(QLatin1Char('\n')), 5);
    // The writer's name does not make a commit a restore: the restore says so itself.
    ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
    EXPECT_EQ(j.journal.lines().back().kind, JournalKind::EepromCommit);

    // A new connect starts an empty journal from the values then read.
    j.connect();
    EXPECT_TRUE(j.journal.lines().empty());
    EXPECT_TRUE(j.journal.revertPlan().empty());
}

TEST(ChangeJournal, TheCurrentIsInAmperesAndThePulseGeneratorsRegistersHaveNames) {
    JournalRig j;
    j.connect();
    // The current in amperes, as the windows show it; the pulse generator's registers named.
    struct Case {
        std::uint16_t reg;
        std::uint16_t value;
        const char* text;
    } const named[] = {
        {31, 7168, "register 31 User Set Current Value: 0.1 A -> 7 A"},  // read as 102
        {31, 2355, "register 31 User Set Current Value: 7 A -> 2.3 A"},
        {22, 10, "register 22 Pulse generator velocity: ? -> 10"},
        {24, 10, "register 24 Pulse generator move distance: ? -> 10"},
        {25, 5, "register 25 Pulse generator repeat times: ? -> 5"},
        {26, 1, "register 26 Pulse generator direction: ? -> 1"},
        {27, 50, "register 27 Pulse generator interval: ? -> 50"},
        {28, 1, "register 28 Pulse generator both ways: ? -> 1"},
    };
    j.source = QStringLiteral("Property");
    for (const Case& c : named) {
        ASSERT_EQ(j.rig.link.write(c.reg, c.value), link::TxResult::Done) << c.reg;
        EXPECT_EQ(parameters::journalLineText(j.journal.lines().back()),
                  QStringLiteral("12:03:41  Property  ") + QString::fromLatin1(c.text));
    }
}

TEST(ChangeJournal, SaveToDriveWritesSixteenLinesAndACommitUnderItsName) {
    JournalRig j;
    j.connect();
    j.rig.app.DriveParameters[3] = 16.0F;
    j.source = QStringLiteral("Save To Drive");
    ASSERT_TRUE(j.commands.SaveParametersToDrive());
    ASSERT_EQ(j.journal.lines().size(), 17U);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(j.journal.lines()[i].reg, StoredRegister(i));
    EXPECT_EQ(j.journal.lines().back().kind, JournalKind::EepromCommit);
    // Register 31 was read as 102, held as 0.1 A and sent as 102.4, that is 102 again: only
    // the microstep differs from the drive's values at connect.
    const auto plan = j.journal.revertPlan();
    ASSERT_EQ(plan.size(), 1U);
    EXPECT_EQ(plan.front().reg, 32);
    EXPECT_EQ(plan.front().value, 103);
}

TEST(ChangesRevert, WritesBackEachChangedParameterInRegisterOrderWithReadBacksAndNoCommit) {
    JournalRig j;
    j.connect();
    // Changes in another order than the set's: 33, 0, 153 (twice), and a test-mode write.
    for (auto [reg, value] : {std::pair{33, 1}, std::pair{0, 1500}, std::pair{153, 3000},
                              std::pair{153, 113}, std::pair{2, 1}, std::pair{4, 2048}}) {
        ASSERT_EQ(j.rig.link.write(static_cast<float>(reg), static_cast<float>(value)),
                  link::TxResult::Done);
    }
    ChangesController controller(
        UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    EXPECT_EQ(j.view.lines.size(), 6);
    EXPECT_TRUE(j.view.revertEnabled);
    j.rig.drive.clearTraffic();

    j.source = QStringLiteral("Revert");
    controller.Revert();

    // 153 went back to its value itself; 2 and 4 are not stored parameters.
    EXPECT_EQ(j.requests(),
              (std::vector<std::string>{JournalRig::hex(6, 0, 100), JournalRig::hex(3, 0, 1),
                                        JournalRig::hex(6, 33, 115), JournalRig::hex(3, 33, 1)}));
    EXPECT_EQ(j.rig.drive.model().reg(0), 100);
    EXPECT_EQ(j.rig.drive.model().reg(33), 115);
    EXPECT_EQ(j.rig.app.DriveParameters[0], 100.0F);
    EXPECT_EQ(j.rig.app.DriveParameters[15], 115.0F);
    ASSERT_EQ(j.rig.messages.shown.size(), 2U);  // the question, then the outcome
    EXPECT_TRUE(j.rig.messages.shown[0].text.contains(
        QStringLiteral("Proportional Gain, Motor Stop Mode")));
    EXPECT_EQ(j.rig.messages.shown[1].text,
              QStringLiteral("Reverted 2 parameter(s), not committed to EEPROM: Save To Drive "
                             "commits."));
    // The revert's own writes are lines too; nothing is left to revert.
    EXPECT_EQ(j.view.lines.size(), 8);
    EXPECT_TRUE(j.view.lines.last().contains(QStringLiteral("Revert  register 33")));
    EXPECT_FALSE(j.view.revertEnabled);
}

TEST(ChangesRevert, RefusedWhileAToolWindowIsOpenAndAnsweredNoSendsNothing) {
    JournalRig j;
    j.connect();
    ASSERT_EQ(j.rig.link.write(0, 1500), link::TxResult::Done);
    ChangesController controller(
        UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    j.rig.drive.clearTraffic();

    j.rig.windows.ToolWindowOpen = true;
    controller.Revert();
    EXPECT_TRUE(j.rig.drive.requests().empty());
    ASSERT_EQ(j.rig.messages.shown.size(), 1U);
    EXPECT_EQ(j.rig.messages.shown[0].text, kShutOtherWindowFirst);
    EXPECT_EQ(j.rig.messages.shown[0].title, kPromptTitle);

    j.rig.windows.ToolWindowOpen = false;
    j.rig.messages.answers.push_back(ui::MessageAnswer::No);
    controller.Revert();
    EXPECT_TRUE(j.rig.drive.requests().empty());
    // The set holds what the drive took, and a revert answered No leaves it so.
    EXPECT_EQ(j.rig.app.DriveParameters[0], 1500.0F);
}

TEST(ChangesRevert, AskedForInsideAnotherTransactionItWaitsAndNeverInterleaves) {
    JournalRig j;
    j.connect();
    ASSERT_EQ(j.rig.link.write(1, 300), link::TxResult::Done);
    ChangesController controller(
        UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    j.rig.drive.clearTraffic();

    // Revert clicked twice while another window's write waits for its reply.
    j.rig.clock.at(j.rig.clock.nowUs() + 20'000, [&] {
        controller.Revert();
        controller.Revert();
    });
    ASSERT_EQ(j.rig.link.write(64, 7), link::TxResult::Done);
    EXPECT_EQ(j.requests().size(), 1U);  // nothing went out during the write
    j.rig.clock.runPosted();
    EXPECT_EQ(j.requests(),
              (std::vector<std::string>{JournalRig::hex(6, 64, 7), JournalRig::hex(6, 1, 101),
                                        JournalRig::hex(3, 1, 1), JournalRig::hex(6, 64, 104),
                                        JournalRig::hex(3, 64, 1)}));
    // Every request was answered before the next went out (the replies to the reads before
    // the traffic was cleared come first).
    std::vector<bool> fromTool;
    for (const auto& record : j.rig.drive.traffic()) {
        if (record.fromTool || !fromTool.empty()) fromTool.push_back(record.fromTool);
    }
    ASSERT_EQ(fromTool.size(), 10U);
    for (std::size_t i = 0; i < fromTool.size(); ++i) EXPECT_EQ(fromTool[i], i % 2 == 0) << i;
}

TEST(ChangesRevert, ADriveThatStopsAnsweringStopsTheRevertAndSaysHowFarItGot) {
    JournalRig j;
    j.connect();
    ASSERT_EQ(j.rig.link.write(0, 1500), link::TxResult::Done);
    ASSERT_EQ(j.rig.link.write(1, 300), link::TxResult::Done);
    ChangesController controller(
        UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    j.rig.drive.setFault({sim::Fault::SilentFromRegister, 1});
    controller.Revert();
    EXPECT_EQ(j.rig.drive.model().reg(0), 100);
    EXPECT_EQ(j.rig.messages.shown.back().text,
              QStringLiteral("Revert stopped after 1 of 2 parameter(s): the drive did not answer. "
                             "Check the connection."));
    EXPECT_TRUE(j.view.revertEnabled);  // register 1 still differs
}

TEST(ChangesCopy, PutsTheJournalAsText) {
    JournalRig j;
    j.connect();
    ASSERT_EQ(j.rig.link.write(80, 1), link::TxResult::Done);
    ChangesController controller(
        UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    controller.Copy();
    EXPECT_EQ(
        j.view.clipboard,
        QStringLiteral("12:03:41  Property  register 80 Input Pulse Filter Enable: 112 -> 1\n"));

    // The window follows the journal: lines are added as they come, and a new connect
    // empties it.
    ASSERT_EQ(j.rig.link.write(80, 0), link::TxResult::Done);
    EXPECT_EQ(j.view.lines.size(), 2);
    EXPECT_TRUE(j.view.lines.last().endsWith(QStringLiteral("1 -> 0")));
    j.connect();
    EXPECT_TRUE(j.view.lines.isEmpty());
    ASSERT_EQ(j.rig.link.write(80, 1), link::TxResult::Done);
    ASSERT_EQ(j.view.lines.size(), 1);
    EXPECT_TRUE(j.view.lines.first().endsWith(QStringLiteral("0 -> 1")));
}

}  // namespace
}  // namespace veltrane::ui::journal

namespace veltrane::ui::journal {
namespace {

// What counts as committed: after the microstep is changed, each row does what a user or a
// command does and the journal then counts the stored parameters not in the EEPROM.
TEST(NotInEeprom, WhatCountsAsCommitted) {
    struct Row {
        const char* what;
        std::function<void(JournalRig&)> act;
        std::size_t expected;
    };
    const std::vector<Row> rows = {
        {"nothing more", [](JournalRig&) {}, 1},
        {"Save To Drive",
         [](JournalRig& j) {
             j.rig.app.DriveParameters[3] = 16.0F;
             ASSERT_TRUE(j.commands.SaveParametersToDrive());
         },
         0},
        {"Write EPROM", [](JournalRig& j) { ASSERT_TRUE(j.commands.WriteEeprom()); }, 0},
        {"factory restore",
         [](JournalRig& j) {
             const parameters::ChangeJournal::FactoryRestore restoring(j.journal);
             ASSERT_TRUE(j.commands.RestoreFactorySettings());
         },
         0},
        {"a commit the drive did not acknowledge",
         [](JournalRig& j) {
             sim::FaultConfig silent{sim::Fault::SilentFromRegister};
             silent.fromRegister = 12;
             j.rig.drive.setFault(silent);
             EXPECT_FALSE(j.commands.WriteEeprom());
             j.rig.drive.setFault({});
         },
         1},
        {"a factory restore whose commit failed",
         [](JournalRig& j) {
             sim::FaultConfig silent{sim::Fault::SilentFromRegister};
             silent.fromRegister = 12;
             j.rig.drive.setFault(silent);
             const parameters::ChangeJournal::FactoryRestore restoring(j.journal);
             EXPECT_FALSE(j.commands.RestoreFactorySettings());
             j.rig.drive.setFault({});
         },
         // The drive acknowledged the factory gains (registers below 12) only; with the
         // microstep, three.
         3},
        {"the journal's Revert",
         [](JournalRig& j) {
             const auto result =
                 parameters::RevertChanges(j.rig.link, j.rig.app, j.journal.revertPlan());
             ASSERT_EQ(result.result, link::TxResult::Done);
         },
         0},
        {"a step test whose gains were put back",
         [](JournalRig& j) {
             ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);  // microstep committed
             parameters::StepSettings step{300.0F, 50.0F, 1.0F};
             parameters::runStepTest(j.rig.link, step);
             parameters::endTestMode(j.rig.link);
             ASSERT_EQ(parameters::writeGains(j.rig.link, 100.0F, 101.0F), link::TxResult::Done);
         },
         0},
        {"a step test whose gains stayed",
         [](JournalRig& j) {
             ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
             parameters::StepSettings step{300.0F, 50.0F, 1.0F};
             parameters::runStepTest(j.rig.link, step);
             parameters::endTestMode(j.rig.link);
         },
         2},
        {"a commit, then the microstep again",
         [](JournalRig& j) {
             ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
             ASSERT_EQ(j.rig.link.write(32, 32), link::TxResult::Done);
         },
         1},
        {"written back to the value at connect",
         [](JournalRig& j) { ASSERT_EQ(j.rig.link.write(32, 103), link::TxResult::Done); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        JournalRig j;
        j.connect();
        EXPECT_TRUE(j.journal.notInEeprom().empty()) << "the connect read counts as committed";
        ASSERT_EQ(j.rig.link.write(32, 16), link::TxResult::Done);
        ASSERT_EQ(j.journal.notInEeprom(), std::vector<int>{3});
        row.act(j);
        EXPECT_EQ(j.journal.notInEeprom().size(), row.expected);
    }
}

TEST(NotInEeprom, TheStatusTextAndTheMarkedLines) {
    EXPECT_EQ(parameters::notInEepromText(1), QStringLiteral("1 change not in EEPROM"));
    EXPECT_EQ(parameters::notInEepromText(3), QStringLiteral("3 changes not in EEPROM"));

    JournalRig j;
    j.connect();
    ChangesController controller(
        ui::UiContext{j.rig.app, j.rig.link, j.rig.messages, j.rig.lamp, j.rig.windows}, j.journal,
        j.view);
    ASSERT_EQ(j.rig.link.write(32, 16), link::TxResult::Done);   // line 0
    ASSERT_EQ(j.rig.link.write(2, 1), link::TxResult::Done);     // test mode: not stored
    ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);    // line 2: commit
    ASSERT_EQ(j.rig.link.write(0, 500), link::TxResult::Done);   // line 3
    ASSERT_EQ(j.rig.link.write(33, 1), link::TxResult::Done);    // line 4
    ASSERT_EQ(j.rig.link.write(33, 115), link::TxResult::Done);  // line 5: back to the EEPROM's
    EXPECT_EQ(j.view.marked, (std::vector<std::size_t>{3}));
    ASSERT_EQ(j.rig.link.write(32, 8), link::TxResult::Done);  // line 6
    EXPECT_EQ(j.view.marked, (std::vector<std::size_t>{3, 6}));
    ASSERT_EQ(j.rig.link.write(0, 600), link::TxResult::Done);  // line 7: the gain's last write
    EXPECT_EQ(j.view.marked, (std::vector<std::size_t>{6, 7}));
    ASSERT_EQ(j.rig.link.write(12, 1), link::TxResult::Done);
    EXPECT_TRUE(j.view.marked.empty());
}

}  // namespace
}  // namespace veltrane::ui::journal
