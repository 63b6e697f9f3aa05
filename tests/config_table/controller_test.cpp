/*
 * Runs the config table's controller against a simulated drive, clock, view and message box and a
 * real SQLite file, and checks what reaches each of them. Opening fills the rows from the design;
 * a drive read or a file load then gives them values and rebuilds the window's records in the
 * database, and the write commands send those values and commit them. Tests click a command and
 * then compare the recorded requests, messages, labels and records with the expected ones. File
 * names and declining answers have to be queued before the click that uses them. Tests that run
 * through a list of failing cases build a new harness for each case, so that a fault, a message or
 * a loaded row does not leak into the next.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QFile>

#include "harness.h"
#include "parameters/change_journal.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/qt_print.h"
#include "parameters/register_map.h"
#include "support/drive_texts.h"

namespace veltrane::ui::config_table {
namespace {

using test::Harness;
using test::kRowRegisters;
using test::readOf;
using test::tableRows;
using test::writeOf;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

using testing::kCheckConnection;
using testing::kComError;
// The request that commits to the EEPROM: the value 1 written to register 12. It has the same form
// as a value write, so the tests tell it apart by comparing whole requests.
const std::string kCommit = writeOf(12, 1);

// The requests one complete read must produce: a read for each row's register, in row order. Tests
// compare the whole list, so a skipped, repeated or reordered register fails.
std::vector<std::string> rowReads() {
    std::vector<std::string> reads;
    for (std::uint16_t reg : kRowRegisters) reads.push_back(readOf(reg));
    return reads;
}

// Inherits the harness, so tests use its rig, view and controller directly. GoogleTest builds a
// new fixture for each test, and with it a new harness.
class ConfigTableControllerTest : public ::testing::Test, protected Harness {
protected:
    // An ASSERT in a helper returns from the helper alone; the test itself goes on. The file is
    // closed, and its bytes flushed, when the QFile goes out of scope, before the controller opens
    // it.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Opens the window and loads the file given as bytes.
    void openAndLoad(const QByteArray& bytes) {
        // The window is opened first, as Open() sets the rows to the design. The path is queued in
        // the view before the click because the load takes the file dialog's answer from there.
        // Button 1 of the toolbar loads a file; elsewhere in these tests 2 saves one, 3 writes the
        // EPROM and 4 exits.
        controller.Open();
        writeFile(QStringLiteral("set.txt"), bytes);
        view.files.push_back(filePath(QStringLiteral("set.txt")));
        controller.toolbarClick(1);
    }
    // Returns a copy, so a test can keep the values from before a command and compare them with
    // those after it.
    std::vector<float> rowValues() const {
        std::vector<float> values;
        for (const ConfigRow& row : controller.rows()) values.push_back(row.value);
        return values;
    }
};

// --- Opening --------------------------------------------------------------------------------

TEST_F(ConfigTableControllerTest, OpenFillsTheRowsFromTheDesignAndTouchesNoDrive) {
    // Emptied first, so that the format text found below must have been set by Open(). The same is
    // done again before the timer tick, which has to set it anew.
    view.gridFormat.clear();
    controller.Open();

    const ConfigRows& rows = controller.rows();
    EXPECT_EQ(rows[0].name, QStringLiteral(u"电流环比例增益P"));
    EXPECT_EQ(rows[2].range, QStringLiteral(u"0.1--5.6 单位0.1A"));
    EXPECT_EQ(rows[2].defaultValue, 1.0F);
    EXPECT_EQ(rows[10].range, QStringLiteral(u"0--100 单位：%"));
    EXPECT_EQ(rows[14].name, QStringLiteral(u"脉冲输入模式选择"));
    EXPECT_TRUE(rows[14].range.isEmpty());
    // The register numbers are not consecutive, so the mapping from row to register is compared
    // row by row with the harness's list.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].reg, kRowRegisters[i]);
    EXPECT_FALSE(controller.ConfigDataPresent());
    EXPECT_EQ(controller.ConfigLoadCount(), 0);
    EXPECT_EQ(view.labelText, QStringLiteral("QZ318-RL Config"));
    EXPECT_EQ(view.gridFormat, QStringLiteral("|Parameters|CurrentValue|Availablein|Default"));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_TRUE(tableRows(databasePath()).empty());  // the file and the table exist, empty

    view.gridFormat.clear();
    controller.Timer1Tick();
    EXPECT_EQ(view.gridFormat, QStringLiteral("|Parameters|CurrentValue|Availablein|Default"));
}

// The format text starts with a bar, and the empty part before that bar becomes the header over
// the fixed column. Four names therefore give five headers.
TEST(ConfigGrid, HeadersComeFromTheFormatTextWithAnEmptyOneOverTheFixedColumn) {
    EXPECT_EQ(gridHeaders(gridFormat()),
              (QStringList{QString(), QStringLiteral("Parameters"), QStringLiteral("CurrentValue"),
                           QStringLiteral("Availablein"), QStringLiteral("Default")}));
}

// --- "Read From Drive" ----------------------------------------------------------------------

TEST_F(ConfigTableControllerTest, ReadTakesTheFifteenRegistersIntoRowsAndTable) {
    rig.drive.model().setReg(0, 1500);
    // Register 31 carries the current multiplied by 1024, so 2560 has to arrive in row 2 as 2560 /
    // 1024 = 2.5. The other rows take the register's number as it is.
    rig.drive.model().setReg(31, 2560);
    rig.drive.model().setReg(255, 65535);
    // A value that the read would not produce, 1500 being in the register, so that a write into
    // the program's own set would show at the end.
    rig.app.DriveParameters[0] = 3.0F;
    controller.Open();
    // What the user would see at one moment of the read. The states are collected while the
    // command runs, because the window is enabled again by the time it returns.
    struct Seen {
        bool window;
        bool buttons;
        QString label;
    };
    std::vector<Seen> seen;
    // The callback runs whenever the simulated clock lets events through, which happens inside the
    // command's waits. It samples the view and changes nothing.
    rig.clock.everyEvents([&] {
        seen.push_back({view.windowEnabled, view.allButtonsEnabled(), view.labelText});
    });

    controller.readdataClick();

    // Register 33 is not one of the rows: fifteen reads, in row order.
    EXPECT_EQ(requests(), rowReads());
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_EQ(controller.rows()[0].value, 1500.0F);
    EXPECT_EQ(controller.rows()[2].value, 2.5F);
    // Registers that a test does not set hold 100 plus their row number in the simulated drive, so
    // row 3 reads 103.
    EXPECT_EQ(controller.rows()[3].value, 103.0F);
    EXPECT_EQ(controller.rows()[14].value, 65535.0F);  // unsigned
    EXPECT_TRUE(controller.ConfigDataPresent());
    EXPECT_EQ(view.labelText, QStringLiteral("Readed Data OK!"));
    EXPECT_TRUE(view.labelVisible);
    EXPECT_TRUE(view.windowEnabled);
    EXPECT_TRUE(view.allButtonsEnabled());
    EXPECT_TRUE(rig.messages.shown.empty());
    // Disabled with its status text all through the read.
    ASSERT_FALSE(seen.empty());
    // An empty list would pass this loop without checking anything, hence the assertion on it just
    // before.
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.window);
        EXPECT_FALSE(s.buttons);
        EXPECT_EQ(s.label, QStringLiteral("Reading from drive...please wait..."));
    }
    // The window's own copy: the program's parameter set is not touched.
    EXPECT_EQ(rig.app.DriveParameters[0], 3.0F);

    // The database is read back separately from the controller's rows, to show that the records
    // were really stored with name, range and default as well as the value.
    const auto table = tableRows(databasePath());
    ASSERT_EQ(table.size(), 15U);
    EXPECT_EQ(table[0].name, QStringLiteral(u"电流环比例增益P"));
    EXPECT_EQ(table[0].value, 1500.0);
    EXPECT_EQ(table[2].value, 2.5);
    EXPECT_EQ(table[2].range, QStringLiteral(u"0.1--5.6 单位0.1A"));
    EXPECT_EQ(table[2].defaultValue, 1.0);
    EXPECT_EQ(table[8].defaultValue, 128.0);
    EXPECT_GT(view.refreshes, 0);
}

// Register 31 divided by 1024 and rounded to two decimals: 1003 / 1024 = 0.9795 becomes 0.98. 128
// / 1024 is exactly 0.125, a tie, and goes to the even 0.12 and not to 0.13.
TEST_F(ConfigTableControllerTest, RowTwoIsAmperesRoundedToHundredthsHalvesToEven) {
    struct Case {
        std::uint16_t reg;
        float amperes;
        // Kept apart from the float because the database holds a double: 0.98F widened to double
        // is not equal to 0.98, so the stored value must be the rounded decimal itself.
        double stored;
    };
    const Case cases[] = {{2560, 2.5F, 2.5},
                          {1003, 0.98F, 0.98},
                          {128, 0.12F, 0.12},
                          {1024, 1.0F, 1.0},
                          {0, 0.0F, 0.0}};
    controller.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        // The same window reads again for every case, so this also covers a row whose earlier
        // value is replaced.
        rig.drive.model().setReg(31, c.reg);
        controller.readdataClick();
        EXPECT_EQ(controller.rows()[2].value, c.amperes);
        const auto table = tableRows(databasePath());
        ASSERT_EQ(table.size(), 15U);  // reading again replaces the window's records
        EXPECT_EQ(table[2].value, c.stored);
    }
}

TEST_F(ConfigTableControllerTest, AReadThatStopsSaysWhichRegisterAndKeepsTheLaterRows) {
    openAndLoad(QByteArray());  // nothing loaded: an empty file is refused
    // Removes the message about the empty file, so that the single message counted below is the
    // read's.
    rig.messages.shown.clear();
    // Rows 0 and 1 answer; register 31 and everything after it stays silent.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 31});
    std::vector<float> before = rowValues();

    controller.readdataClick();

    // Registers 0 and 1 take one request each. Register 31 is then asked for twelve times before
    // the read gives up, and nothing is sent for the rows after it.
    EXPECT_EQ(requests().size(), 2U + 12U);
    EXPECT_EQ(requestsFrom(2), std::vector<std::string>(12, readOf(31)));
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, kCheckConnection);
    EXPECT_EQ(rig.messages.shown[0].title, kComError);
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(view.labelText, QStringLiteral("Stopped at register 31: no answer"));
    EXPECT_EQ(view.labelDetail,
              QStringLiteral(u"Reading stopped at register 31 (用户设置电流值): the drive did not "
                             u"answer. It and the rows after it keep their previous values."));
    EXPECT_NE(view.labelText, QStringLiteral("Readed Data OK!"));
    const std::vector<float> after = rowValues();
    // The two rows that were answered keep their new values, 100 and 101, although the read as a
    // whole failed. From row 2 on, the values must equal those taken before it.
    EXPECT_EQ(after[0], 100.0F);
    EXPECT_EQ(after[1], 101.0F);
    EXPECT_TRUE(std::equal(after.begin() + 2, after.end(), before.begin() + 2));
    // The failure disabled the window; the command's last step enables it again.
    EXPECT_NE(std::find(view.log.begin(), view.log.end(), "window off"), view.log.end());
    EXPECT_TRUE(view.windowEnabled);
    // A read that stops part way still counts as data being present, and all fifteen rows are
    // stored, the unread ones with their previous values. Which rows are really known is a
    // separate matter, tested with "Save To Drive" further down.
    EXPECT_TRUE(controller.ConfigDataPresent());
    EXPECT_EQ(tableRows(databasePath()).size(), 15U);
}

// --- "Save To Drive", "Write EPROM", "Restore Factory Setting" --------------------------------

TEST_F(ConfigTableControllerTest, SaveToDriveSendsTheFifteenValuesThenCommits) {
    // Gives row 2 the value 2.5, which the save has to turn back into 2560.
    rig.drive.model().setReg(31, 2560);
    controller.Open();
    controller.readdataClick();
    // The read's requests stay in the record, and this is the index of the first one after them.
    // The request times use the same index, so the traffic is not cleared here.
    const std::size_t first = requests().size();
    const auto startUs = rig.clock.nowUs();
    std::vector<QString> labels;
    // The label is emptied by the end of the command, so its texts are collected while it runs.
    rig.clock.everyEvents([&] { labels.push_back(view.labelText); });

    controller.writedataClick();

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kRowRegisters.size(); ++i) {
        // Rows go back as they were read, 100 plus the row number. Row 2 alone is scaled: 2.5 x
        // 1024 = 2560.
        const std::uint16_t value = i == 2 ? 2560 : static_cast<std::uint16_t>(100 + i);
        expected.push_back(writeOf(kRowRegisters[i], value));
    }
    expected.push_back(kCommit);  // register 12 last, nothing to register 33
    EXPECT_EQ(requestsFrom(first), expected);
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_EQ(rig.drive.model().eepromCommits(), 1);

    // The question and then the success text. No answer is queued for the question and the command
    // goes on, so the message box agrees unless told otherwise.
    ASSERT_EQ(rig.messages.shown.size(), 2U);
    EXPECT_EQ(rig.messages.shown[0].text,
              QStringLiteral("Are you sure to save the current config to EPROM?"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
    EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(rig.messages.shown[1].text, QStringLiteral("Write EEprom OK!"));
    EXPECT_EQ(rig.messages.shown[1].title, QStringLiteral("Prompt"));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), QStringLiteral("Writing......please wait..."));
    EXPECT_FALSE(view.labelVisible);
    EXPECT_TRUE(view.labelText.isEmpty());
    EXPECT_TRUE(view.windowEnabled);
    EXPECT_TRUE(view.allButtonsEnabled());

    // From one write's last byte to the next: WaitMs(1) (2), pre-wait 52 (53), poll 50 (51),
    // post-wait 52 (53), the 50 ms pause (51), the next request's first seven bytes (14).
    const auto times = requestTimesUs();
    // The parts in brackets add up to 2 + 53 + 51 + 53 + 51 + 14 = 224. The loop covers the
    // fourteen gaps between the fifteen value writes; the gap before the commit differs and is
    // checked after it.
    for (std::size_t i = first + 1; i < first + 15; ++i) {
        EXPECT_EQ((times[i] - times[i - 1]) / 1000, 224U) << "write " << i - first;
    }
    // No pause between the last value and the commit.
    EXPECT_EQ((times[first + 15] - times[first + 14]) / 1000, 173U);
    // The commit: pre-wait (53), WaitMs(1000) (1001), poll (51), WaitMs(500) (501),
    // post-wait (53) after the request's last byte and its WaitMs(1) (2).
    // (The last byte crosses the line a fraction of a millisecond after it is written.)
    EXPECT_NEAR(static_cast<double>(rig.clock.nowUs() - times[first + 15]) / 1000.0,
                2 + 53 + 1001 + 51 + 501 + 53, 1.0);
    EXPECT_GT(rig.clock.nowUs(), startUs);
}

TEST_F(ConfigTableControllerTest, WriteEpromSendsOnlyTheCommit) {
    // Two ways to the same command: 0 calls the button's handler, 3 is the number of the toolbar
    // button. Both must send the same single request and show the same two messages.
    for (const int way : {0, 3}) {
        SCOPED_TRACE(way);
        controller.Open();
        controller.readdataClick();
        // Drops the fifteen reads, which are needed just to have data present, so that the commit
        // stands alone in the record.
        rig.drive.clearTraffic();
        rig.messages.shown.clear();
        if (way == 0) {
            controller.EEPromClick();
        } else {
            controller.toolbarClick(3);
        }
        EXPECT_EQ(requests(), (std::vector<std::string>{kCommit}));
        ASSERT_EQ(rig.messages.shown.size(), 2U);
        EXPECT_EQ(rig.messages.shown[1].text, QStringLiteral("Write EEprom OK!"));
    }
}

TEST_F(ConfigTableControllerTest, DecliningTheQuestionSendsNothing) {
    controller.Open();
    controller.readdataClick();
    rig.drive.clearTraffic();
    // A "No" is queued for each command, directly before the click that asks.
    rig.messages.answers.push_back(MessageAnswer::No);
    controller.writedataClick();
    rig.messages.answers.push_back(MessageAnswer::No);
    controller.EEPromClick();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(rig.messages.shown.size(), 2U);  // the two questions
    EXPECT_TRUE(view.windowEnabled);
    // A declined command must also end as a command: if it still counted as running, later clicks
    // and the closing of the window would be held up.
    EXPECT_FALSE(controller.running());
}

// The journal of changes shows the table's restore as a restore, as the main window's
// command: fifteen writes, then the line that says the factory settings were restored.
TEST_F(ConfigTableControllerTest, RestoreIsJournaledAsAFactoryRestore) {
    // The journal is attached in two places. The link tells it of the register writes, and the
    // controller tells it what the command as a whole was, which the writes alone do not show.
    parameters::ChangeJournal journal(rig.app);
    rig.link.setWriteListener(&journal);
    controller.setJournal(&journal);
    controller.Open();
    controller.readdataClick();

    controller.resetClick();
    // The read before the restore adds no line, and the commit appears only as the closing line:
    // 15 + 1 = 16.
    ASSERT_EQ(journal.lines().size(), 16U);
    EXPECT_EQ(journal.lines()[2].kind, parameters::JournalKind::Write);
    EXPECT_EQ(journal.lines().back().kind, parameters::JournalKind::FactoryRestore);
    EXPECT_TRUE(parameters::journalLineText(journal.lines().back())
                    .endsWith(QStringLiteral("Factory settings restored and committed to EEPROM")));

    // "Write EPROM" afterwards is a plain commit again.
    controller.EEPromClick();
    EXPECT_EQ(journal.lines().back().kind, parameters::JournalKind::EepromCommit);
    // The journal is local to this test and is destroyed before the fixture's link, so the link
    // must let go of it first.
    rig.link.setWriteListener(nullptr);
}

TEST_F(ConfigTableControllerTest, RestoreWritesTheDefaultsAndLeavesRowsAndTable) {
    // Differs from the default of row 2, so the restore has to send something other than the value
    // in the row: 1.0 x 1024 = 1024 and not 2560.
    rig.drive.model().setReg(31, 2560);
    controller.Open();
    controller.readdataClick();
    const auto tableBefore = tableRows(databasePath());
    const std::vector<float> rowsBefore = rowValues();
    rig.drive.clearTraffic();

    controller.resetClick();

    // Register and default value in row order, with the commit last. The values come from the
    // design's defaults, not from what was read.
    const std::vector<std::string> expected{
        writeOf(0, 1000), writeOf(1, 200),    writeOf(31, 1024), writeOf(32, 1),
        writeOf(64, 0),   writeOf(65, 0),     writeOf(68, 0),    writeOf(69, 0),
        writeOf(72, 128), writeOf(73, 128),   writeOf(78, 50),   writeOf(79, 2000),
        writeOf(80, 0),   writeOf(153, 1000), writeOf(255, 0),   kCommit};
    EXPECT_EQ(requests(), expected);
    ASSERT_EQ(rig.messages.shown.size(), 1U);  // no question
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Restore Factory Setting OK!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
    // The rows go on showing what was read before, although the drive now holds the defaults. A
    // new read is needed to see them.
    EXPECT_EQ(rowValues(), rowsBefore);
    const auto tableAfter = tableRows(databasePath());
    ASSERT_EQ(tableAfter.size(), tableBefore.size());
    // Equal ids as well as equal values show that the records were left in place; a rebuild that
    // stored the same values under new ids would fail here.
    for (std::size_t i = 0; i < tableAfter.size(); ++i) {
        EXPECT_EQ(tableAfter[i].id, tableBefore[i].id);
        EXPECT_EQ(tableAfter[i].value, tableBefore[i].value);
    }
    // The entry before the last one, because the command sets the label once more when it ends.
    EXPECT_EQ(view.labelTexts[view.labelTexts.size() - 2],
              QStringLiteral("Writing to drive,please wait..."));
}

TEST_F(ConfigTableControllerTest, RestoreNeedsNoDataFirst) {
    // No read or load comes first. The restore sends the design's defaults and does not depend on
    // the rows, so it is not refused the way the commands in the next test are.
    controller.Open();
    controller.resetClick();
    EXPECT_EQ(requests().size(), 16U);
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{QStringLiteral("Restore Factory Setting OK!")}));
}

TEST_F(ConfigTableControllerTest, TheThreeDataCommandsAreRefusedBeforeAReadOrLoad) {
    controller.Open();
    // Four clicks for three commands, as "Write EPROM" can be reached by its button and by the
    // toolbar. "Restore Factory Setting" is left out, since it needs no data.
    const std::function<void()> commands[] = {
        [&] { controller.writedataClick(); }, [&] { controller.EEPromClick(); },
        [&] { controller.toolbarClick(3); }, [&] { controller.toolbarClick(2); }};
    for (const auto& command : commands) {
        // Cleared in every round, so the count of one applies to each command by itself.
        rig.messages.shown.clear();
        command();
        ASSERT_EQ(rig.messages.shown.size(), 1U);
        EXPECT_EQ(rig.messages.shown[0].text,
                  QStringLiteral("Please read the drive first or open a config file!"));
        EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
        EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Information);
    }
    EXPECT_TRUE(requests().empty());
    // The view records the filter of each file dialog it is asked for. None here means that the
    // refusal comes before the user is asked for a file name.
    EXPECT_TRUE(view.filters.empty());  // no save dialog either
}

// A failed transaction never ends in the success text: the same title says what failed. A
// whole-set write stops at the register the drive did not take, sends no commit and says so
// once, naming the register.
TEST_F(ConfigTableControllerTest, FailuresEndWithAFailureTextNotTheSuccessText) {
    struct Case {
        const char* what;
        std::function<void(ConfigTableController&)> command;
        sim::FaultConfig fault;
        QString failure;
        bool alone;  // the one message, no "Please check connection and restart!" before it
    };
    sim::FaultConfig firstWriteSilent{sim::Fault::Silent};
    // Because the drive answers again after the fourth attempt, a command that wrongly went on to
    // the next register would get its writes through and be seen in the requests.
    firstWriteSilent.times = 4;  // the four attempts at the first register, then answering
    const Case cases[] = {
        {"save, first write silent", [](auto& c) { c.writedataClick(); }, firstWriteSilent,
         QStringLiteral("Save To Drive stopped: the drive did not take register 0 \"Proportional "
                        "Gain\". Nothing was committed to the EEPROM. Check the "
                        "connection and try again."),
         true},
        {"write EPROM, drive silent",
         [](auto& c) { c.EEPromClick(); },
         {sim::Fault::Silent},
         QStringLiteral("Write EPROM failed: the drive did not answer. Check the connection."),
         false},
        {"restore, first write silent", [](auto& c) { c.resetClick(); }, firstWriteSilent,
         QStringLiteral("Restore Factory Setting stopped: the drive did not take register 0 "
                        "\"Proportional Gain\". Nothing was committed to the EEPROM. Check the "
                        "connection and try again."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault, the fault flag and the messages all outlast a command, so each case gets its
        // own rig.
        Harness h;
        h.controller.Open();
        h.controller.readdataClick();
        h.rig.messages.shown.clear();
        // Cleared so that the flag found set at the end was set by the command and not by anything
        // earlier.
        h.rig.app.link.CommFault = false;
        h.rig.drive.setFault(c.fault);
        h.rig.drive.clearTraffic();
        c.command(h.controller);
        // Stops here on an empty list, as back() is called on it below.
        ASSERT_FALSE(h.rig.messages.shown.empty());
        if (c.alone) {
            // Save To Drive's question first, then the one message.
            EXPECT_EQ(h.rig.messages.count(kCheckConnection), 0);
            // The save shows its question and the failure, 2 - 1 = 1. The restore asks nothing and
            // shows the failure alone, 1 - 0 = 1.
            EXPECT_EQ(h.rig.messages.shown.size() - h.rig.messages.count(kAskSave), 1u);
            // The four attempts at the first register, and nothing after them.
            ASSERT_EQ(h.requests().size(), 4u);
            // All four requests must be the same one: repeats of the first write, with no step to
            // another register in between.
            for (const std::string& sent : h.requests()) EXPECT_EQ(sent, h.requests().front());
            EXPECT_NE(h.requests().front(), kCommit);
        } else {
            // Here the drive stays silent throughout, so the general connection message comes
            // first and the command's own text, checked below as the last message, follows it.
            EXPECT_GE(h.rig.messages.count(kCheckConnection), 1);
        }
        // Both success texts are looked for in every case, so a command that ended in the other
        // one's text would fail too.
        EXPECT_EQ(h.rig.messages.count(QStringLiteral("Write EEprom OK!")), 0);
        EXPECT_EQ(h.rig.messages.count(QStringLiteral("Restore Factory Setting OK!")), 0);
        EXPECT_EQ(h.rig.messages.shown.back().text, c.failure);
        EXPECT_EQ(h.rig.messages.shown.back().title, QStringLiteral("Prompt"));
        EXPECT_EQ(h.rig.messages.shown.back().icon, MessageIcon::Warning);
        EXPECT_TRUE(h.rig.app.link.CommFault);
        EXPECT_TRUE(h.view.windowEnabled);
        EXPECT_TRUE(h.view.allButtonsEnabled());
    }
}

// Rows a read did not reach hold the design's 0: "Save To Drive" refuses to send them as the
// drive's set, names them and sends nothing; a file load makes every row known again.
TEST_F(ConfigTableControllerTest, RowsNeverReadAreNotSavedToTheDrive) {
    struct Case {
        int answered;     // reads the drive answers before it falls silent
        QString unknown;  // the rows the message names
    };
    QStringList allRows;
    // Builds the row texts the message is expected to contain: the row number and the quoted name
    // from the parameter table.
    for (int i = 0; i < kConfigRowCount; ++i) {
        allRows << QStringLiteral("%1 \"%2\"")
                       .arg(i)
                       .arg(QString::fromUtf16(
                           parameters::kStoredParameters[static_cast<std::size_t>(i)].configName));
    }
    // With 8 reads answered, rows 0 to 7 are known and rows 8 to 14 are not, which makes 7. With
    // 14 answered only the last row is left, and the message changes to the singular "row" and
    // "has".
    const Case cases[] = {
        {0, QStringLiteral("15 of the 15 rows (rows ") + allRows.join(QStringLiteral(", "))},
        {8, QStringLiteral("7 of the 15 rows (rows ") + allRows.mid(8).join(QStringLiteral(", "))},
        {14, QStringLiteral("1 of the 15 rows (row ") + allRows.back() + QStringLiteral(") has")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered);
        Harness h;
        h.controller.Open();
        sim::FaultConfig silent{sim::Fault::Silent};
        // Each answered request is one row read, so this number is also the first row that stays
        // unknown.
        silent.afterRequests = c.answered;
        silent.times = 12;  // the twelve attempts at the first row not read, then answering
        h.rig.drive.setFault(silent);
        h.controller.readdataClick();
        // Data counts as present even if no row was answered. The save therefore gets past the
        // "Please read the drive first" refusal and has to be stopped by the check of the single
        // rows.
        ASSERT_TRUE(h.controller.ConfigDataPresent());
        h.rig.messages.shown.clear();
        h.rig.drive.clearTraffic();

        h.controller.writedataClick();
        // One message alone: the refusal comes before the question whether to save.
        ASSERT_EQ(h.rig.messages.shown.size(), 1u);
        const ui::Message& refused = h.rig.messages.shown[0];
        EXPECT_TRUE(refused.text.startsWith(QStringLiteral("Save To Drive refused: ") + c.unknown))
            << refused.text.toStdString();
        EXPECT_TRUE(refused.text.endsWith(
            QStringLiteral("not been read from the drive or loaded from a file. Read them with "
                           "\"Read From Drive\" or \"Read From Disk\" first. Nothing was "
                           "written.")))
            << refused.text.toStdString();
        EXPECT_EQ(refused.title, QStringLiteral("Prompt"));
        EXPECT_EQ(refused.icon, MessageIcon::Warning);
        EXPECT_TRUE(h.requests().empty());
        EXPECT_TRUE(h.view.windowEnabled);
        EXPECT_TRUE(h.view.allButtonsEnabled());
        // "Write EPROM" commits what the drive holds, not the rows: it still goes.
        h.rig.messages.shown.clear();
        // The drive has used up its twelve silent requests and answers again, so this commit can
        // go through.
        h.controller.EEPromClick();
        EXPECT_EQ(h.requests(), std::vector<std::string>{kCommit});
    }

    // Loaded from a file, every row is known.
    openAndLoad(parameters::FormatConfigFile(
        [] {
            // This part uses the fixture's own controller, which the loop did not touch. The names
            // need not match the design's; it is enough that the file has fifteen readable lines.
            parameters::ConfigNames names;
            for (int i = 0; i < kConfigRowCount; ++i) {
                names[static_cast<std::size_t>(i)] = QStringLiteral("Row%1 ").arg(i);
            }
            return names;
        }(),
        parameters::ConfigValues{1, 2, 1, 4, 0, 0, 0, 0, 128, 128, 50, 2000, 0, 1000, 0}));
    rig.messages.shown.clear();
    controller.writedataClick();
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{kAskSave, QStringLiteral("Write EEprom OK!")}));
    // Fifteen values and the commit. A file load alone, without any read, makes all rows fit to be
    // sent.
    EXPECT_EQ(requests().size(), 16u);
}

// The line goes in the middle of "Save To Drive": the writes stop at once, nothing is
// committed, and the window adds no message of its own (the main window tells of the loss).
TEST_F(ConfigTableControllerTest, ALineThatGoesStopsTheSaveWithoutAMessageOfItsOwn) {
    controller.Open();
    controller.readdataClick();
    rig.messages.shown.clear();
    rig.drive.clearTraffic();
    sim::FaultConfig vanish{sim::Fault::Vanish};
    // The fifteen reads are already counted although the traffic was cleared, so the line goes
    // after 15 + 5 = 20 answered requests, in the sixth write of the save.
    vanish.afterRequests = 15 + 5;  // the drive counts the read's fifteen too
    rig.drive.setFault(vanish);

    controller.writedataClick();
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kAskSave});
    // Unlike a silent drive, a lost line is not tried again: the sixth write appears once in the
    // record.
    EXPECT_EQ(requests().size(), 6u) << "the five answered writes and the one the line took";
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_TRUE(view.windowEnabled);
    EXPECT_TRUE(view.allButtonsEnabled());
}

TEST_F(ConfigTableControllerTest, ValuesTheFrameCannotCarryStopSaveToDriveBeforeAnythingIsSent) {
    struct Case {
        int line;
        const char* value;
        QString message;
    };
    // One case above the range, one that leaves it only through scaling, and one below it. For row
    // 2 the value 64 looks harmless, but 64 x 1024 = 65536 is one more than a register holds.
    const Case cases[] = {
        {4, "70000",
         QStringLiteral(u"Row 3, \"用户设置细分数\" = 70000, cannot be sent to register 32, which "
                        u"takes 0 to 65535. Nothing was written.")},
        {3, "64",
         QStringLiteral(u"Row 2, \"用户设置电流值\" = 64 (64 x 1024 = 65536), cannot be sent to "
                        u"register 31, which takes 0 to 65535. Nothing was written.")},
        {15, "-1",
         QStringLiteral(u"Row 14, \"脉冲输入模式选择\" = -1, cannot be sent to register 255, which "
                        u"takes 0 to 65535. Nothing was written.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Harness h;
        parameters::ConfigNames names;
        parameters::ConfigValues values{};
        const ConfigRows rows = designedRows();
        for (int i = 0; i < kConfigRowCount; ++i) names[i] = rows[i].name;
        // The other fourteen values stay 0, which is in range, so the row named in the message can
        // only be the one set here.
        values[static_cast<std::size_t>(c.line - 1)] = QByteArray(c.value).toFloat();
        QFile file(h.filePath(QStringLiteral("big.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(parameters::FormatConfigFile(names, values));
        // Closed by hand because the object stays in scope: the bytes must be on disk before the
        // controller reads the file.
        file.close();
        h.controller.Open();
        h.view.files.push_back(file.fileName());
        h.controller.toolbarClick(1);
        // The load itself accepts such values, as they are proper numbers. The range is checked
        // when they are to be sent.
        ASSERT_TRUE(h.controller.ConfigDataPresent());

        h.controller.writedataClick();

        EXPECT_TRUE(h.requests().empty());
        // The check covers the whole set before the question is asked and before the first write,
        // so the drive cannot end up with part of it.
        ASSERT_EQ(h.rig.messages.shown.size(), 1U);  // not even the question
        EXPECT_EQ(h.rig.messages.shown[0].text, c.message);
        EXPECT_EQ(h.rig.messages.shown[0].title, QStringLiteral("Prompt"));
        EXPECT_EQ(h.rig.messages.shown[0].icon, MessageIcon::Warning);
    }
}

// --- Files ----------------------------------------------------------------------------------

TEST_F(ConfigTableControllerTest, ASixteenLineParameterFileLoadsItsFirstFifteenLines) {
    parameters::AppState state;
    parameters::BuildParameterNames(state);
    std::array<float, parameters::kParameterCount> values{};
    // Each value is its line number, apart from row 2. Row 14 must therefore show 15, and the 16
    // of the last line must not appear anywhere.
    for (int i = 0; i < parameters::kParameterCount; ++i) values[i] = static_cast<float>(i + 1);
    values[2] = 2.5F;
    openAndLoad(parameters::FormatParameterFile(state.ParameterNames, values));

    EXPECT_TRUE(rig.messages.shown.empty());  // a load that works says nothing
    EXPECT_EQ(controller.rows()[0].name, QStringLiteral("Proportional Gain "));
    EXPECT_EQ(controller.rows()[14].name, QStringLiteral("Input Pulse Mode "));
    EXPECT_EQ(controller.rows()[2].value, 2.5F);
    EXPECT_EQ(controller.rows()[14].value, 15.0F);
    // A file supplies names and values only. Range, default and register stay those of the design,
    // even where the name in the file is another one.
    EXPECT_EQ(controller.rows()[2].range,
              QStringLiteral(u"0.1--5.6 单位0.1A"));  // not from the file
    EXPECT_EQ(controller.ConfigLoadCount(), 1);
    EXPECT_TRUE(controller.ConfigDataPresent());
    EXPECT_EQ(view.filters.front(), QStringLiteral("text(*.txt)|*.txt"));
    const auto table = tableRows(databasePath());
    ASSERT_EQ(table.size(), 15U);
    EXPECT_EQ(table[0].name, QStringLiteral("Proportional Gain "));
    EXPECT_EQ(table[2].value, 2.5);
    EXPECT_TRUE(requests().empty());
    // The program's own set is not touched.
    EXPECT_TRUE(rig.app.ParameterNames[0].isEmpty());
}

// A bad file changes nothing, however far it got, and says which line is wrong.
TEST_F(ConfigTableControllerTest, ABadFileChangesNothingAndSaysWhichLine) {
    parameters::AppState state;
    parameters::BuildParameterNames(state);
    std::array<float, parameters::kParameterCount> values{};
    values.fill(7.0F);
    const QByteArray good = parameters::FormatParameterFile(state.ParameterNames, values);
    // Splitting at LF leaves the CR at the end of each line and an empty last part. The two
    // helpers below rely on both.
    QList<QByteArray> lines = good.split('\n');
    // The lines still carry their CR, so adding the LF gives back complete CR LF endings, and the
    // file ends cleanly after line n.
    const auto firstLines = [&](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i) out += lines[i] + '\n';
        return out;
    };
    // Line numbers count from 1, as in the messages. The new text needs its CR added, and the
    // final LF comes back through the empty last part when the lines are joined.
    const auto withLine = [&](int n, const QByteArray& text) {
        QList<QByteArray> changed = lines;
        changed[n - 1] = text + '\r';
        return changed.join('\n');
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"ten lines", firstLines(10),
         QStringLiteral("Line 11: missing; the file has only 10 lines and a parameter file has "
                        "15. The table was not changed.")},
        {"no equals", withLine(9, "Amplitude3 128"),
         QStringLiteral("Line 9: there is no \"=\" between the name and the value. The table "
                        "was not changed.")},
        {"not a number", withLine(12, "Idle Current Delay = abc "),
         QStringLiteral("Line 12: \"abc\" is not a number. The table was not changed.")},
    };
    // Each fault is tried on a newly opened window and on one that already has a file loaded: the
    // first must stay without data, the second must keep the data it has.
    for (const bool earlierLoad : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (earlierLoad ? " after a load" : ""));
            Harness h;
            h.controller.Open();
            if (earlierLoad) {
                QFile file(h.filePath(QStringLiteral("good.txt")));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(good);
                file.close();
                h.view.files.push_back(file.fileName());
                h.controller.toolbarClick(1);
                ASSERT_EQ(h.controller.ConfigLoadCount(), 1);
            }
            // Copies of the rows, not a reference to them, as they are compared after the bad
            // load.
            const ConfigRows rowsBefore = h.controller.rows();
            const auto tableBefore = tableRows(h.databasePath());
            const int refreshesBefore = h.view.refreshes;

            QFile file(h.filePath(QStringLiteral("bad.txt")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
            file.close();
            h.view.files.push_back(file.fileName());
            h.controller.toolbarClick(1);

            ASSERT_EQ(h.rig.messages.shown.size(), 1U);
            EXPECT_EQ(h.rig.messages.shown[0].text, c.message);
            EXPECT_EQ(h.rig.messages.shown[0].title, QStringLiteral("Prompt"));
            for (int i = 0; i < kConfigRowCount; ++i) {
                EXPECT_EQ(h.controller.rows()[i].name, rowsBefore[i].name);
                EXPECT_EQ(h.controller.rows()[i].value, rowsBefore[i].value);
            }
            // A refused file does not count as a load, and it neither sets nor clears the flag for
            // data being present.
            EXPECT_EQ(h.controller.ConfigLoadCount(), earlierLoad ? 1 : 0);
            EXPECT_EQ(h.controller.ConfigDataPresent(), earlierLoad);
            EXPECT_EQ(tableRows(h.databasePath()).size(), tableBefore.size());
            // The number of refreshes is unchanged, so the table was not even rebuilt with the
            // same content.
            EXPECT_EQ(h.view.refreshes, refreshesBefore);
        }
    }
}

TEST_F(ConfigTableControllerTest, CancelAndAMissingFileLeaveEverythingAlone) {
    controller.Open();
    // An empty optional stands for a cancelled file dialog. That is the user's own choice and gets
    // no message, while a file that cannot be opened gets one.
    view.files.push_back(std::nullopt);
    controller.toolbarClick(1);
    EXPECT_TRUE(rig.messages.shown.empty());

    view.files.push_back(filePath(QStringLiteral("not-there.txt")));
    controller.toolbarClick(1);
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_TRUE(rig.messages.shown[0].text.startsWith(QStringLiteral("Could not open the file: ")));
    EXPECT_TRUE(rig.messages.shown[0].text.endsWith(QStringLiteral("The table was not changed.")));
    EXPECT_FALSE(controller.ConfigDataPresent());
}

TEST_F(ConfigTableControllerTest, ASavedFileIsUtf8AndLoadsBackToTheSameRows) {
    // Gives row 2 a value that had to be rounded, 1003 / 1024 to 0.98, so the file shows the two
    // decimals and not the full quotient.
    rig.drive.model().setReg(31, 1003);
    controller.Open();
    controller.readdataClick();
    view.files.push_back(filePath(QStringLiteral("saved.txt")));
    controller.toolbarClick(2);
    EXPECT_TRUE(rig.messages.shown.empty());  // saving says nothing when it works

    QFile file(filePath(QStringLiteral("saved.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(
        bytes.startsWith(QStringLiteral(u"电流环比例增益P= 100 \r\n电流环积分增益I= 101 \r\n"
                                        u"用户设置电流值= 0.98 \r\n")
                             .toUtf8()));
    // Fifteen LFs for fifteen lines, so the last line is ended as well.
    EXPECT_EQ(bytes.count('\n'), 15);

    // Another window loads it back.
    Harness other;
    other.controller.Open();
    other.view.files.push_back(file.fileName());
    other.controller.toolbarClick(1);
    ASSERT_TRUE(other.rig.messages.shown.empty());
    for (int i = 0; i < kConfigRowCount; ++i) {
        EXPECT_EQ(other.controller.rows()[i].name, controller.rows()[i].name);
        // Compared for exact equality: the text written for a value must parse back to the same
        // float, 0.98 included.
        EXPECT_EQ(other.controller.rows()[i].value, controller.rows()[i].value);
    }
}

TEST_F(ConfigTableControllerTest, ASaveThatFailsSaysSo) {
    controller.Open();
    controller.readdataClick();
    // The folder does not exist, so the file cannot be created there.
    view.files.push_back(filePath(QStringLiteral("no-such-folder/saved.txt")));
    controller.toolbarClick(2);
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_TRUE(rig.messages.shown[0].text.startsWith(QStringLiteral("Could not save the file: ")));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
    EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Warning);
}

// --- The table store -------------------------------------------------------------------------

TEST_F(ConfigTableControllerTest, ReadingTwiceKeepsFifteenRecordsAndClosingLeavesNone) {
    // The second read replaces the window's own fifteen records instead of adding fifteen more.
    controller.Open();
    controller.readdataClick();
    controller.readdataClick();
    EXPECT_EQ(tableRows(databasePath()).size(), 15U);
    EXPECT_EQ(controller.ownRecords().size(), 15U);
    // Closing takes two steps: requestClose() says whether the window may close now, and Close()
    // then removes its records from the table.
    ASSERT_TRUE(controller.requestClose());
    controller.Close();
    EXPECT_TRUE(tableRows(databasePath()).empty());
}

TEST_F(ConfigTableControllerTest, TheGridShowsWhatTheTableHeldWhenTheWindowOpens) {
    // A program that ended without closing its window left its records behind.
    {
        // Leaves the scope without Close(), so its fifteen records stay in the file as they would
        // after a crash.
        test::Window crashed(rig, databasePath());
        crashed.controller.Open();
        crashed.controller.readdataClick();
    }
    controller.Open();
    EXPECT_EQ(tableRows(databasePath()).size(), 15U);
    // The grid shows the whole table, records of other windows included. The controller's own rows
    // are not filled from it.
    EXPECT_EQ(window->store.model()->rowCount(), 15);
    controller.readdataClick();
    // The fifteen left behind and the fifteen of this read: a rebuild replaces only records the
    // window itself added.
    EXPECT_EQ(window->store.model()->rowCount(), 30);
    controller.Close();
    EXPECT_EQ(tableRows(databasePath()).size(), 15U);  // only its own went
}

TEST_F(ConfigTableControllerTest, TwoWindowsOnOneFileLeaveEachOthersRecordsAlone) {
    // Both windows share the drive and the database file. Register 0 gets another value before
    // each read, so the first record's value tells whose records are left.
    test::Window other(rig, databasePath());
    controller.Open();
    other.controller.Open();
    rig.drive.model().setReg(0, 1111);
    controller.readdataClick();
    rig.drive.model().setReg(0, 2222);
    other.controller.readdataClick();
    EXPECT_EQ(tableRows(databasePath()).size(), 30U);

    controller.Close();
    auto table = tableRows(databasePath());
    ASSERT_EQ(table.size(), 15U);
    // 2222 was read by the other window, so closing the first one removed just the records holding
    // 1111.
    EXPECT_EQ(table[0].value, 2222.0);

    // The first window comes back and reads again; the other reads again too and closes.
    test::Window again(rig, databasePath());
    again.controller.Open();
    rig.drive.model().setReg(0, 3333);
    again.controller.readdataClick();
    other.controller.readdataClick();
    // The new window adds fifteen, and the other one replaces its own fifteen: again 30 and not
    // 45.
    EXPECT_EQ(tableRows(databasePath()).size(), 30U);
    other.controller.Close();
    table = tableRows(databasePath());
    ASSERT_EQ(table.size(), 15U);
    EXPECT_EQ(table[0].value, 3333.0);
    // The values could match by chance, so the ids are checked too: each remaining record must be
    // one that the still open window lists as its own.
    for (const auto& record : table) {
        EXPECT_NE(std::find(again.controller.ownRecords().begin(),
                            again.controller.ownRecords().end(), record.id),
                  again.controller.ownRecords().end());
    }
}

// A store that cannot be opened is reported at the opening and by every rebuild that tries it
// again, once each; the window goes on without it.
TEST_F(ConfigTableControllerTest, AStoreThatFailsIsReportedByEachRebuildAndTheWindowStaysUsable) {
    struct Case {
        const char* what;
        // Makes the obstacle in the harness's own folder and returns the path that the window is
        // to use as its database.
        std::function<QString(Harness&)> prepare;  // the database path to use
        const char* errorPart;
    };
    const Case cases[] = {
        {"corrupt file",
         [](Harness& h) {
             QFile file(h.filePath(QStringLiteral("corrupt.db")));
             file.open(QIODevice::WriteOnly);
             // SQLite knows its files by their header, which these bytes lack, so it refuses the
             // file as not being a database.
             file.write(QByteArray(4096, 'x'));
             return file.fileName();
         },
         "not a database"},
        {"folder that cannot be made",
         [](Harness& h) {
             QFile file(h.filePath(QStringLiteral("plain-file")));
             file.open(QIODevice::WriteOnly);
             // A plain file stands where the path needs a folder, so the folder cannot be made.
             return h.filePath(QStringLiteral("plain-file/QZ318RL1.db"));
         },
         "Cannot create the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const QString path = c.prepare(h);
        // A second window on the case's rig, so its messages are recorded there. It hides the
        // fixture's member of the same name within the loop.
        test::Window window(h.rig, path);
        window.controller.Open();
        ASSERT_EQ(h.rig.messages.shown.size(), 1U);
        EXPECT_TRUE(h.rig.messages.shown[0].text.contains(QString::fromUtf8(c.errorPart)))
            << h.rig.messages.shown[0].text.toStdString();
        EXPECT_EQ(h.rig.messages.shown[0].title, QStringLiteral("QZ318RL"));
        EXPECT_EQ(window.store.model()->rowCount(), 0);

        window.controller.readdataClick();
        window.controller.readdataClick();
        // One message from the opening and one from each of the two reads: 1 + 2 = 3.
        ASSERT_EQ(h.rig.messages.shown.size(), 3U);  // each rebuild tried, and said so once
        EXPECT_EQ(h.rig.messages.shown[2].text, h.rig.messages.shown[0].text);
        EXPECT_EQ(window.view.labelText, QStringLiteral("Readed Data OK!"));
        EXPECT_TRUE(window.controller.ConfigDataPresent());
        EXPECT_EQ(window.store.model()->rowCount(), 0);
        // The values to send are in the controller's rows and not in the database, so saving to
        // the drive works without the store.
        window.controller.writedataClick();
        EXPECT_EQ(h.rig.messages.shown.back().text, QStringLiteral("Write EEprom OK!"));
        window.controller.Close();
    }
}

TEST_F(ConfigTableControllerTest, AStoreThatCannotBeWrittenIsReportedByEachRebuildUntilItIsFree) {
    controller.Open();
    // Another program holds the file for writing longer than the window waits.
    QSqlDatabase holder =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    // A connection of its own under the name "holder", standing in for another program on the same
    // file.
    holder.setDatabaseName(databasePath());
    ASSERT_TRUE(holder.open());
    // An exclusive transaction locks the file from here until the rollback below.
    QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE"));

    controller.readdataClick();
    controller.readdataClick();
    // The opening came before the lock and said nothing, so the two messages belong to the two
    // reads.
    ASSERT_EQ(rig.messages.shown.size(), 2U);
    for (const ui::Message& message : rig.messages.shown) {
        EXPECT_TRUE(message.text.contains(QStringLiteral("locked"))) << message.text.toStdString();
        EXPECT_EQ(message.title, QStringLiteral("QZ318RL"));
    }
    EXPECT_EQ(window->store.model()->rowCount(), 0);
    EXPECT_EQ(view.labelText, QStringLiteral("Readed Data OK!"));

    QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
    holder.close();
    // Qt wants no handle left on a connection when it is removed, so the variable is emptied
    // before the call to removeDatabase().
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // The file is free again: the next rebuild fills the grid, without a word.
    controller.readdataClick();
    // Still the two messages from before, so the third read added none.
    EXPECT_EQ(rig.messages.shown.size(), 2U);
    EXPECT_EQ(window->store.model()->rowCount(), 15);
    EXPECT_EQ(tableRows(databasePath()).size(), 15U);
    controller.Close();
    EXPECT_TRUE(tableRows(databasePath()).empty());
}

// --- One transaction at a time ---------------------------------------------------------------

TEST_F(ConfigTableControllerTest, ACommandClickedWhileAnotherTransactionWaitsIsHeldBack) {
    controller.Open();
    // Another window's read is waiting for its reply when the click comes.
    rig.clock.at(rig.clock.nowUs() + 20'000, [&] { controller.readdataClick(); });
    // The read advances the simulated clock, so the click set for 20 ms later falls into its wait
    // for the reply. It must still finish normally.
    ASSERT_EQ(rig.link.read(33), link::TxResult::Done);
    // Nothing of the clicked command has been sent yet; it was put off until the posted work runs
    // in the next line.
    EXPECT_EQ(requests(), (std::vector<std::string>{readOf(33)}));
    rig.clock.runPosted();

    std::vector<std::string> expected{readOf(33)};
    for (const auto& read : rowReads()) expected.push_back(read);
    EXPECT_EQ(requests(), expected);
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_EQ(view.labelText, QStringLiteral("Readed Data OK!"));
}

TEST_F(ConfigTableControllerTest, ACloseAskedForDuringACommandWaitsForItsEnd) {
    controller.Open();
    controller.readdataClick();
    // Starts as false, so the check below also shows that the scheduled request to close really
    // took place.
    bool refused = false;
    rig.clock.at(rig.clock.nowUs() + 100'000, [&] { refused = !controller.requestClose(); });
    // Does what a window does when its close comes round again: it asks once more, is now allowed
    // to, and closes.
    view.onReissueClose = [&] {
        ASSERT_TRUE(controller.requestClose());
        controller.Close();
    };
    controller.writedataClick();
    EXPECT_TRUE(refused);
    // The close is posted and not carried out from within the command, so it has not happened when
    // writedataClick() returns. The save has shown its success text before that.
    EXPECT_EQ(view.closeReissues, 0);
    EXPECT_EQ(rig.messages.shown.back().text, QStringLiteral("Write EEprom OK!"));
    rig.clock.runPosted();
    EXPECT_EQ(view.closeReissues, 1);
    EXPECT_TRUE(tableRows(databasePath()).empty());
}

TEST_F(ConfigTableControllerTest, ExitClosesTheWindowAndSetsNoToolWindowFlag) {
    controller.Open();
    controller.readdataClick();
    controller.toolbarClick(4);
    // The controller only asks the view to close; it does not close itself here.
    EXPECT_EQ(view.closeRequests, 1);
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    // Braces without values give an array of four false entries, so none of the flags may be set.
    EXPECT_EQ(rig.windows.OpenToolWindows, (std::array<bool, 4>{}));
}

}  // namespace
}  // namespace veltrane::ui::config_table
