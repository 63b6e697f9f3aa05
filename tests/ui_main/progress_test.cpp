// What the drive commands report to the link's progress while they run: the texts, in
// order, ending with the clear; and that reporting changes nothing on the wire.

#include <functional>

#include <gtest/gtest.h>

#include <QStringList>

#include "parameters/drive_diagnostics.h"
#include "parameters/qt_print.h"
#include "ui_main/main_command_rig.h"

namespace veltrane::testing {
namespace {

// Keeps each report in order, including the empty text that clears the display, so a missing or
// doubled clear shows up in a comparison.
class RecordingProgress final : public link::ProgressListener {
public:
    void progressChanged(const QString& text) override { texts << text; }
    QStringList texts;
};

// Both ends are included: from 1 to 1 of 17 gives the single text "Writing 1/17". The total is
// only printed and does not limit the loop.
QStringList counted(const QString& what, int from, int to, int total) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QStringLiteral("%1 %2/%3").arg(what).arg(i).arg(total);
    return texts;
}

// The rows below fill this by position, so the order of the members must not change.
struct Row {
    const char* name;
    sim::FaultConfig fault;
    std::function<void(MainCommandRig&)> run;
    QStringList reports;  // the last one is the clear
};

// A report comes before its register is answered. The set is read as 0, 1, 31, 32, 64, so a drive
// silent from register 64 still gives 5/16. Saving counts to 17 because the commit is its last
// step, shown with a text of its own; restoring counts only its 16 writes, although a commit
// follows there as well.
std::vector<Row> rows() {
    const QString reading = QStringLiteral("Reading parameters");
    const QString writing = QStringLiteral("Writing");
    const QString committing = QStringLiteral("Committing to EEPROM");
    return {
        {"read",
         {},
         [](MainCommandRig& r) { r.commands.ReadAllParameters(); },
         counted(reading, 1, 16, 16) + QStringList{QString()}},
        {"read that stops at register 64",
         {sim::Fault::SilentFromRegister, 64},
         [](MainCommandRig& r) { r.commands.ReadAllParameters(); },
         counted(reading, 1, 5, 16) + QStringList{QString()}},
        {"read drive setting",
         {},
         [](MainCommandRig& r) { r.commands.ReadDriveSetting(); },
         counted(reading, 1, 16, 16) + QStringList{QString()}},
        {"save",
         {},
         [](MainCommandRig& r) { r.commands.SaveParametersToDrive(); },
         counted(writing, 1, 16, 17) + QStringList{committing, QString()}},
        // A silent drive: the save stops at its first register, and no commit is shown.
        {"save to a silent drive",
         {sim::Fault::Silent},
         [](MainCommandRig& r) { r.commands.SaveParametersToDrive(); },
         counted(writing, 1, 1, 17) + QStringList{QString()}},
        {"restore",
         {},
         [](MainCommandRig& r) { r.commands.RestoreFactorySettings(); },
         counted(writing, 1, 16, 16) + QStringList{committing, QString()}},
        {"write EEPROM",
         {},
         [](MainCommandRig& r) { r.commands.WriteEeprom(); },
         QStringList{committing, QString()}},
        {"error log",
         {},
         [](MainCommandRig& r) {
             // Called directly on the link, not through the commands. The records are dropped,
             // since only the progress texts matter here.
             parameters::ErrorRecords records{};
             parameters::ReadErrorRecords(r.link, records);
         },
         QStringList{QStringLiteral("Reading error log"), QString()}},
    };
}

TEST(CommandProgress, ReportsEachStepAndClearsAtTheEnd) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, so a fault or a changed register cannot reach the next one.
        MainCommandRig rig;
        RecordingProgress progress;
        // Set before the command runs, otherwise the first reports would be lost.
        rig.link.progress().setListener(&progress);
        rig.drive.setFault(row.fault);
        row.run(rig);
        EXPECT_EQ(progress.texts, row.reports);
        // The listener's last text and the text the link keeps are separate checks: a window
        // asking later must find it empty too.
        EXPECT_TRUE(rig.link.progress().text().isEmpty());
    }
}

// The same command with and without someone listening puts the same frames on the line at
// the same times.
TEST(CommandProgress, AddsNoTransactionAndNoWait) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // Each rig has its own simulated drive and clock, so the two runs start alike and their
        // times can be compared to the microsecond.
        MainCommandRig quiet;
        MainCommandRig listened;
        RecordingProgress progress;
        listened.link.progress().setListener(&progress);
        quiet.drive.setFault(row.fault);
        listened.drive.setFault(row.fault);
        row.run(quiet);
        row.run(listened);
        // Guards against an empty proof: if the listener heard nothing, both runs would be quiet
        // ones and would match anyway.
        ASSERT_FALSE(progress.texts.isEmpty());
        const auto& a = quiet.drive.traffic();
        const auto& b = listened.drive.traffic();
        // Fatal, because the loop indexes both lists by the length of the first.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].bytes, b[i].bytes) << i;
            EXPECT_EQ(a[i].timeUs, b[i].timeUs) << i;
        }
        // Catches a wait added after the last frame, which the times of the frames cannot show.
        EXPECT_EQ(quiet.clock.nowUs(), listened.clock.nowUs());
        EXPECT_EQ(quiet.lamp.pictures, listened.lamp.pictures);
    }
}

}  // namespace
}  // namespace veltrane::testing
