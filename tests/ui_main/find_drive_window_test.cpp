// The connection dialog's "Find" on the real widgets under the offscreen platform, against
// veltrane-sim on pseudo-terminals in real time: the first port where the drive answers is
// chosen, every port's answer goes in its tooltip, one read request each, nothing written.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include "../cli/program_rig.h"
#include "link/qt_wait_host.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;

// Exercises the search for the drive from the menu entry to the dialog's list, tooltips and
// messages. The fixture gives the window a prober that runs link::probePorts on the fixture's own
// wait host, and ports() decides which device stands behind each COM number. Each test calls
// ports() first, then dialog(), and works on the form it returns. The results are read back from
// the form, from the messages the rig recorded and from the requests each simulator logged.
struct FindDriveWindow : ::testing::Test, MainWindowRig {
    FindDriveWindow() {
        window.setPortProber(
            [this](const QStringList& devices) { return link::probePorts(devices, host); });
        window.show();
    }
    // COMn is devices[n - 1]; an empty one has no device.
    void ports(QStringList devices) {
        // The list is captured by value because the describer is called after ports() has
        // returned. Numbers past its end give an empty string: with five devices, COM6 has none.
        window.setPortDescriber(
            [devices](int n) { return n <= devices.size() ? devices.at(n - 1) : QString(); });
    }
    ui::main::Form2* dialog() {
        window.entryAction(MenuEntry::ConnectToDerive)->trigger();
        return window.connectionDialog();
    }
    // Rows count from 0 and COM numbers from 1, so row 2 is COM3.
    static QString tip(ui::main::Form2* form, int row) {
        return form->combo1(0)->itemData(row, Qt::ToolTipRole).toString();
    }

    link::QtWaitHost host;
};

TEST_F(FindDriveWindow, TheFirstPortWhereTheDriveAnswersIsChosenAndEachPortSaysWhatItAnswered) {
    // The order matters: two ports that give no answer come before the first good one, and two
    // more follow it, so the tooltips of COM4 and COM5 show that the search goes on after a drive
    // has answered.
    SimDrive silent({"--fault", "silent"});
    SimDrive held;
    SimDrive drive;
    SimDrive garbage({"--fault", "noise"});
    SimDrive second;
    PortHolder holder;
    // The port must be held before the click, or COM2 would answer like any other drive.
    ASSERT_TRUE(holder.hold(held));
    ports({silent.device(), held.device(), drive.device(), garbage.device(), second.device()});

    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);
    QPushButton* find = form->findDrive();
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->isEnabled());
    EXPECT_EQ(find->text(), QStringLiteral("Find"));
    EXPECT_TRUE(form->rect().contains(find->geometry())) << "inside the dialog";
    EXPECT_FALSE(find->geometry().intersects(form->combo1(0)->geometry()));
    EXPECT_FALSE(find->geometry().intersects(form->openPort()->geometry()));
    EXPECT_EQ(form->combo1(0)->currentText(), QStringLiteral("COM1"));

    find->click();

    // COM5 answers too, but COM3 comes first in the list.
    EXPECT_EQ(form->combo1(0)->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(rig.app.link.PortNumber, 3) << "chosen as a user's choice is";
    EXPECT_EQ(tip(form, 0), silent.device() + "\nsilent");
    EXPECT_TRUE(tip(form, 1).startsWith(held.device() + "\nin use by "))
        << tip(form, 1).toStdString();
    EXPECT_TRUE(tip(form, 1).contains(QStringLiteral("process %1").arg(holder.processId())));
    EXPECT_EQ(tip(form, 2), drive.device() + "\nthe drive answers (register 0 = 1000)");
    EXPECT_TRUE(tip(form, 3).endsWith("): another device")) << tip(form, 3).toStdString();
    EXPECT_EQ(tip(form, 4), second.device() + "\nthe drive answers (register 0 = 1000)");
    EXPECT_TRUE(tip(form, 5).startsWith("No serial device for COM6")) << "no device, not asked";
    EXPECT_EQ(find->toolTip(), QStringLiteral("The drive answers on COM3"));
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_TRUE(form->combo1(0)->isEnabled());
    EXPECT_TRUE(form->openPort()->isEnabled());
    EXPECT_EQ(form->openPort()->text(), QStringLiteral("Open")) << "finding opens nothing";

    // The held port's simulator is left out of these comparisons; its tooltip alone shows how it
    // fared.
    const QStringList once{requestHex(3, 0, 1)};
    EXPECT_EQ(silent.requests(), once);
    EXPECT_EQ(drive.requests(), once);
    EXPECT_EQ(garbage.requests(), once);
    EXPECT_EQ(second.requests(), once);
    // The probes go to the listed devices, so the rig's own drive sees no traffic.
    EXPECT_TRUE(rig.drive.requests().empty());
    EXPECT_TRUE(holder.end());
}

TEST_F(FindDriveWindow, NoDriveAnywhereSaysSoAndKeepsTheChoice) {
    SimDrive silent({"--fault", "silent"});
    // COM1 has no device here, yet it stays selected after the failed search; the silent simulator
    // is COM2, hence row 1 below.
    ports({QString(), silent.device()});
    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);

    form->findDrive()->click();

    EXPECT_EQ(form->combo1(0)->currentText(), QStringLiteral("COM1"));
    // Asserted, not expected, because the next lines index the first message.
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, ui::main::kDriveFoundNowhere);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Find the drive"));
    EXPECT_EQ(tip(form, 1), silent.device() + "\nsilent");
}

TEST_F(FindDriveWindow, FindIsOffWhileThePortIsOpen) {
    ports({QStringLiteral("/tmp/veltrane-sim-tty")});
    ui::main::Form2* form = dialog();
    ASSERT_NE(form, nullptr);
    form->openPort()->click();
    // Runs what the click posted, so that the port is open before the menu entry is triggered
    // again.
    rig.clock.runPosted();
    window.entryAction(MenuEntry::ConnectToDerive)->trigger();
    // Fetched afresh: opening the port closes the dialog, so the earlier pointer must not be used.
    form = window.connectionDialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->openPort()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(form->findDrive()->isEnabled());
}

}  // namespace
}  // namespace veltrane::testing
