// The main window with the program's tool windows under the offscreen platform, against the
// simulated drive: a box or slider whose value the drive did not take is marked with what the
// drive holds, until the drive confirms the value (a later write, a read); open windows show
// what whole-set commands leave on the drive, without writing anything themselves.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>

#include "app/tool_windows.h"
#include "link/bytes.h"
#include "parameters/register_map.h"
#include "support/frames.h"
#include "support/main_window_rig.h"
#include "support/typing.h"
#include "ui/config_table/config_table_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/main/main_window.h"
#include "ui/property/property_window.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;
using ui::property::BoxArray;

const QString kGaveUpText = QStringLiteral("Please check connection and restart!");
QString markTip(const char* held) {
    return QStringLiteral("Not on the drive: the drive did not take this value and holds %1.")
        .arg(QLatin1String(held));
}

struct DriveMarks : ::testing::Test, MainWindowRig {
    DriveMarks() {
        rig.drive.model().setReg(0, 1000);
        rig.drive.model().setReg(1, 200);
        app::registerToolWindows(window, rig.context());
        // The configuration table's scratch store in a folder of the test's own.
        window.registerWindow(WindowKind::ConfigDrive, [this](QWidget* parent) -> QWidget* {
            return new ui::config_table::Form5(rig.context(),
                                               dir.filePath(QStringLiteral("QZ318RL1.db")), parent);
        });
        window.show();
    }
    ~DriveMarks() override { rig.clock.clearEvents(); }

    ui::property::Form3* openProperty() {
        choose(MenuEntry::P_test);
        auto* property = tool<ui::property::Form3>(WindowKind::Property);
        if (property != nullptr) rig.clock.runFor(3000);
        return property;
    }
    void closeTool(WindowKind kind) {
        window.loadedWindow(kind)->close();
        rig.clock.runFor(1000);
    }
    ui::config_table::Form5* openConfigTable() {
        for (QShortcut* candidate : window.findChildren<QShortcut*>()) {
            if (candidate->key() == QKeySequence(QStringLiteral("Ctrl+Shift+T")))
                Q_EMIT candidate->activated();
        }
        rig.clock.runPosted();
        return tool<ui::config_table::Form5>(WindowKind::ConfigDrive);
    }
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    // The register writes on the wire, in order.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) {
            if (frame.size() > 1 && frame[1] == 6) out.push_back(link::toHex(frame));
        }
        return out;
    }
    // The sixteen writes of Save To Drive of the set as it is now, and the commit.
    std::vector<std::string> saveOfTheSet() const {
        std::vector<std::string> out;
        for (int i = 0; i < parameters::kParameterCount; ++i) {
            const auto word = parameters::EncodeStoredValue(
                i, rig.app.DriveParameters[static_cast<std::size_t>(i)]);
            out.push_back(link::toHex(requestFrame(6, parameters::StoredRegister(i), *word)));
        }
        out.push_back(link::toHex(requestFrame(6, 12, 1)));
        return out;
    }
    QString statusText() const {
        return window.notInEepromButton()->isVisible() ? window.notInEepromButton()->text()
                                                       : QString();
    }

    QTemporaryDir dir;
};

// The drive silent for the five attempts at the amplitude typed into the 1st area: the box and
// its slider keep 100 and say that the drive holds 0; Save To Drive then writes the set, the
// drive takes 100 and both marks go, while the window writes nothing of its own.
TEST_F(DriveMarks, AnAmplitudeTheDriveDidNotTakeIsMarkedUntilASaveWritesIt) {
    connect();
    ui::property::Form3* property = openProperty();
    ASSERT_NE(property, nullptr);
    QLineEdit* amplitude = property->box({BoxArray::Text2, 3});
    QSlider* slider = property->slider(ui::property::Slider::Slider1_0);
    ASSERT_EQ(amplitude->text(), QStringLiteral("0"));
    EXPECT_TRUE(amplitude->toolTip().isEmpty());
    EXPECT_TRUE(slider->toolTip().isEmpty());
    EXPECT_TRUE(slider->styleSheet().isEmpty());
    rig.messages.shown.clear();
    rig.drive.clearTraffic();

    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 5;
    rig.drive.setFault(silent);
    enter(amplitude, QStringLiteral("100"));
    rig.clock.runFor(1000);

    EXPECT_EQ(requests(), std::vector<std::string>(5, link::toHex(requestFrame(6, 64, 100))));
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kGaveUpText});
    EXPECT_EQ(rig.drive.model().reg(64), 0);
    EXPECT_EQ(amplitude->text(), QStringLiteral("100"));
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(amplitude->toolTip(), markTip("0"));
    EXPECT_EQ(slider->toolTip(), markTip("0"));
    EXPECT_FALSE(amplitude->styleSheet().isEmpty());
    EXPECT_FALSE(slider->styleSheet().isEmpty());
    EXPECT_EQ(statusText(), QStringLiteral("1 change not on the drive"));

    rig.messages.shown.clear();
    rig.drive.clearTraffic();
    choose(MenuEntry::SaveToDrive);
    rig.clock.runFor(3000);

    EXPECT_EQ(rig.drive.model().reg(64), 100);
    EXPECT_EQ(requests(), saveOfTheSet());
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{QStringLiteral("Download successfully!")});
    EXPECT_TRUE(amplitude->toolTip().isEmpty());
    EXPECT_TRUE(slider->toolTip().isEmpty());
    EXPECT_TRUE(amplitude->styleSheet().isEmpty());
    EXPECT_TRUE(slider->styleSheet().isEmpty());
    EXPECT_EQ(statusText(), QString());
}

// The phase of the 3rd area: a write that goes through at its third attempt leaves no mark; one
// that gives up is marked with what the drive holds until the drive confirms a value again.
TEST_F(DriveMarks, APhaseMarkGoesOnceTheDriveConfirmsTheValue) {
    rig.drive.model().setReg(73, 128);
    connect();
    ui::property::Form3* property = openProperty();
    ASSERT_NE(property, nullptr);
    QLineEdit* phase = property->box({BoxArray::Text4, 2});
    QSlider* slider = property->slider(ui::property::Slider::Slider3_1);
    ASSERT_EQ(phase->text(), QStringLiteral("128"));
    rig.messages.shown.clear();

    // Two silent attempts of five: the write goes through at the third.
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 2;
    rig.drive.setFault(silent);
    enter(phase, QStringLiteral("140"));
    rig.clock.runFor(1000);
    EXPECT_EQ(rig.drive.model().reg(73), 140);
    EXPECT_TRUE(rig.messages.texts().empty());
    EXPECT_TRUE(phase->toolTip().isEmpty());
    EXPECT_TRUE(slider->toolTip().isEmpty());

    // Now all five: marked, holding 140.
    silent.times = 5;
    rig.drive.setFault(silent);
    enter(phase, QStringLiteral("150"));
    rig.clock.runFor(1000);
    EXPECT_EQ(rig.drive.model().reg(73), 140);
    EXPECT_EQ(phase->toolTip(), markTip("140"));
    EXPECT_EQ(slider->toolTip(), markTip("140"));
    EXPECT_EQ(statusText(), QStringLiteral("1 change not in EEPROM, 1 change not on the drive"));

    // The window is disabled now. Reopened, it reads 140, and its slider, moved from 0,
    // writes it back as every load does: the drive confirms 140 and the mark is gone.
    closeTool(WindowKind::Property);
    rig.drive.clearTraffic();
    property = openProperty();
    ASSERT_NE(property, nullptr);
    phase = property->box({BoxArray::Text4, 2});
    slider = property->slider(ui::property::Slider::Slider3_1);
    EXPECT_EQ(phase->text(), QStringLiteral("140"));
    EXPECT_TRUE(phase->toolTip().isEmpty());
    EXPECT_TRUE(slider->styleSheet().isEmpty());
    EXPECT_EQ(rig.app.DriveParameters[parameters::entry::kPhase3], 140.0F);
    EXPECT_EQ(statusText(), QStringLiteral("1 change not in EEPROM"));
}

// The drive took the microstep but every reply came back spoilt: the set holds 16, the drive's
// last confirmed word is 8, so the status bar counts it. The next opening of the window reads
// 16 from the drive: the count goes, and the box shows 16 unmarked. The reads write nothing.
TEST_F(DriveMarks, APropertyReadThatFindsTheValueOnTheDriveEndsTheCount) {
    rig.drive.model().setReg(32, 8);
    connect();
    ui::property::Form3* property = openProperty();
    ASSERT_NE(property, nullptr);
    QLineEdit* micro = property->box({BoxArray::Text1, 8});
    ASSERT_EQ(micro->text(), QStringLiteral("8"));
    rig.messages.shown.clear();

    sim::FaultConfig spoilt{sim::Fault::CorruptCrc};
    spoilt.times = 12;
    rig.drive.setFault(spoilt);
    enter(micro, QStringLiteral("16"));
    rig.clock.runFor(3000);
    ASSERT_EQ(rig.drive.model().reg(32), 16);
    ASSERT_FALSE(rig.messages.texts().empty());
    EXPECT_EQ(rig.messages.texts().back(), kGaveUpText);
    EXPECT_EQ(micro->toolTip(), markTip("8"));
    EXPECT_EQ(statusText(), QStringLiteral("1 change not on the drive"));

    closeTool(WindowKind::Property);
    rig.messages.shown.clear();
    rig.drive.clearTraffic();
    property = openProperty();
    ASSERT_NE(property, nullptr);
    micro = property->box({BoxArray::Text1, 8});

    EXPECT_EQ(micro->text(), QStringLiteral("16"));
    EXPECT_TRUE(micro->toolTip().isEmpty());
    EXPECT_TRUE(micro->styleSheet().isEmpty());
    // The drive holds 16 in RAM only; nothing is missing from the drive any more.
    EXPECT_EQ(statusText(), QStringLiteral("1 change not in EEPROM"));
    EXPECT_TRUE(rig.messages.texts().empty());
    // Only the load's own write-backs go out: the 3rd area's 128s (its sliders start at 0)
    // and the stop mode. Nothing writes the microstep.
    EXPECT_EQ(writes(), (std::vector<std::string>{link::toHex(requestFrame(6, 72, 128)),
                                                  link::toHex(requestFrame(6, 73, 128)),
                                                  link::toHex(requestFrame(6, 33, 0))}));
}

// An open property window across Save To Drive of a set whose stop mode differs from the
// drive's: the stop-mode choice follows, without a write of its own.
TEST_F(DriveMarks, TheStopModeChoiceFollowsSaveToDrive) {
    rig.drive.model().setReg(33, 0);
    connect();
    ui::property::Form3* property = openProperty();
    ASSERT_NE(property, nullptr);
    ASSERT_TRUE(property->stopType(0)->isChecked());
    rig.drive.clearTraffic();
    rig.messages.shown.clear();

    rig.app.DriveParameters[parameters::entry::kStopMode] = 1.0F;
    choose(MenuEntry::SaveToDrive);
    rig.clock.runFor(3000);

    EXPECT_EQ(rig.drive.model().reg(33), 1);
    EXPECT_TRUE(property->stopType(1)->isChecked());
    EXPECT_FALSE(property->stopType(0)->isChecked());
    EXPECT_EQ(requests(), saveOfTheSet());
}

// An open current-loop window across a factory restore and across the configuration table's
// Save To Drive: the gain boxes show what each left on the drive, and showing it sends
// nothing.
TEST_F(DriveMarks, TheCurrentLoopWindowFollowsAFactoryRestoreAndTheTablesSave) {
    connect();
    choose(MenuEntry::I_test);
    auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    ASSERT_NE(loop, nullptr);
    rig.clock.runFor(500);
    ASSERT_EQ(loop->textBox(0)->text(), QStringLiteral("1000"));
    enter(loop->textBox(0), QStringLiteral("1200"));
    enter(loop->textBox(1), QStringLiteral("300"));
    rig.clock.runFor(500);
    ASSERT_EQ(rig.drive.model().reg(0), 1200);
    ASSERT_EQ(rig.drive.model().reg(1), 300);

    rig.drive.clearTraffic();
    rig.messages.shown.clear();
    rig.messages.answers.push_back(ui::MessageAnswer::Yes);
    choose(MenuEntry::RestoreFactorySetting);
    rig.clock.runFor(5000);
    EXPECT_EQ(rig.drive.model().reg(0), 1000);
    EXPECT_EQ(loop->textBox(0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(loop->textBox(1)->text(), QStringLiteral("200"));
    EXPECT_TRUE(loop->textBox(0)->toolTip().isEmpty());
    // The defaults, the commit, and nothing after them.
    ASSERT_EQ(writes().size(), std::size_t{parameters::kParameterCount + 1});
    EXPECT_EQ(writes().back(), link::toHex(requestFrame(6, 12, 1)));
    EXPECT_EQ(writes().size(), requests().size());

    // The table reads the drive's 1000 and 200; the gains change in the current-loop window;
    // the table's save puts its rows back.
    ui::config_table::Form5* table = openConfigTable();
    ASSERT_NE(table, nullptr);
    table->button(ui::config_table::ConfigButton::readdata)->click();
    rig.clock.runFor(5000);
    enter(loop->textBox(0), QStringLiteral("1500"));
    enter(loop->textBox(1), QStringLiteral("400"));
    rig.clock.runFor(500);
    ASSERT_EQ(rig.drive.model().reg(0), 1500);
    rig.drive.clearTraffic();
    rig.messages.shown.clear();
    rig.messages.answers.push_back(ui::MessageAnswer::Yes);
    table->button(ui::config_table::ConfigButton::writedata)->click();
    rig.clock.runFor(8000);

    EXPECT_EQ(rig.messages.texts().back(), QStringLiteral("Write EEprom OK!"));
    EXPECT_EQ(rig.drive.model().reg(0), 1000);
    EXPECT_EQ(loop->textBox(0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(loop->textBox(1)->text(), QStringLiteral("200"));
    // The fifteen rows and the commit are the only writes.
    const auto written = writes();
    ASSERT_EQ(written.size(), std::size_t{16});
    EXPECT_EQ(written.front(), link::toHex(requestFrame(6, 0, 1000)));
    EXPECT_EQ(written.back(), link::toHex(requestFrame(6, 12, 1)));
    closeTool(WindowKind::ConfigDrive);
}

// A gain the drive did not take is marked in the current-loop window with what the drive holds.
TEST_F(DriveMarks, AGainTheDriveDidNotTakeIsMarked) {
    connect();
    choose(MenuEntry::I_test);
    auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    ASSERT_NE(loop, nullptr);
    rig.clock.runFor(500);
    rig.messages.shown.clear();
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 12;
    rig.drive.setFault(silent);
    enter(loop->textBox(0), QStringLiteral("1200"));
    rig.clock.runFor(10000);
    EXPECT_EQ(rig.messages.texts(), std::vector<QString>{kGaveUpText});
    EXPECT_EQ(loop->textBox(0)->text(), QStringLiteral("1200"));
    EXPECT_EQ(loop->textBox(0)->toolTip(), markTip("1000"));
    EXPECT_FALSE(loop->textBox(0)->styleSheet().isEmpty());
    EXPECT_TRUE(loop->textBox(1)->toolTip().isEmpty());
    EXPECT_EQ(statusText(), QStringLiteral("1 change not on the drive"));
}

// The table's save stopped at its first row, which the drive did not take while it holds the
// gain the current-loop window wrote: the row's value cell is marked with that gain, the other
// cells are not, and the table's next read from the drive takes the mark away.
TEST_F(DriveMarks, ATableRowTheDriveDidNotTakeIsMarkedUntilARead) {
    connect();
    ui::config_table::Form5* table = openConfigTable();
    ASSERT_NE(table, nullptr);
    table->button(ui::config_table::ConfigButton::readdata)->click();
    rig.clock.runFor(5000);
    QAbstractItemModel* grid = table->grid()->model();
    ASSERT_EQ(grid->rowCount(), 15);
    EXPECT_FALSE(grid->index(0, 2).data(Qt::ToolTipRole).isValid());

    choose(MenuEntry::I_test);
    auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    ASSERT_NE(loop, nullptr);
    rig.clock.runFor(500);
    enter(loop->textBox(0), QStringLiteral("1200"));
    rig.clock.runFor(500);
    ASSERT_EQ(rig.drive.model().reg(0), 1200);

    rig.messages.shown.clear();
    rig.messages.answers.push_back(ui::MessageAnswer::Yes);
    sim::FaultConfig silent{sim::Fault::Silent};
    silent.times = 4;
    rig.drive.setFault(silent);
    table->button(ui::config_table::ConfigButton::writedata)->click();
    rig.clock.runFor(5000);
    ASSERT_EQ(rig.drive.model().reg(0), 1200);
    EXPECT_EQ(grid->index(0, 2).data(Qt::ToolTipRole).toString(), markTip("1200"));
    EXPECT_TRUE(grid->index(0, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(grid->index(0, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(grid->index(1, 2).data(Qt::ToolTipRole).isValid());
    // The current-loop window still shows what the drive holds, unmarked.
    EXPECT_EQ(loop->textBox(0)->text(), QStringLiteral("1200"));
    EXPECT_TRUE(loop->textBox(0)->toolTip().isEmpty());

    rig.messages.shown.clear();
    table->button(ui::config_table::ConfigButton::readdata)->click();
    rig.clock.runFor(5000);
    EXPECT_EQ(grid->index(0, 2).data().toString(), QStringLiteral("1200"));
    EXPECT_FALSE(grid->index(0, 2).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(grid->index(0, 2).data(Qt::BackgroundRole).isValid());
    closeTool(WindowKind::ConfigDrive);
}

}  // namespace
}  // namespace veltrane::testing
