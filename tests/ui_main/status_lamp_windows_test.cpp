// The status lamp on the real main window against the simulated drive: it tells how the last
// transaction ended. A write that gave up leaves it lit through idle time and a closed port;
// the next transaction the drive answers, whatever command makes it, puts out the lamp.

#include <functional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;

struct LampRig : MainWindowRig {
    LampRig() {
        app::registerToolWindows(window, rig.context());
        window.show();
    }
    ~LampRig() { rig.clock.clearEvents(); }

    // "Save To Drive" with the drive frozen at the commit: the set goes, the commit gives up
    // after its four attempts.
    void commitFails() {
        // Silent after the sixteen writes: only the commit goes unanswered.
        sim::FaultConfig silent{sim::Fault::Silent};
        silent.afterRequests = static_cast<int>(rig.drive.requests().size()) + 16;
        rig.drive.setFault(silent);
        choose(MenuEntry::SaveToDrive);
        ASSERT_FALSE(rig.messages.shown.empty());
        ASSERT_TRUE(rig.messages.texts().back().startsWith(QStringLiteral("Download failed")))
            << rig.messages.texts().back().toStdString();
        rig.drive.setFault({});  // the drive is back
        rig.messages.shown.clear();
    }
};

TEST(StatusLampWindows, AFailedCommitLightsTheLampUntilTheNextAnsweredTransaction) {
    struct Case {
        const char* name;
        std::function<void(LampRig&)> then;
    } const cases[] = {
        {"Read Drive Setting",
         [](LampRig& t) { t.choose(MenuEntry::ReadDriveSetting); }},
        {"the port closed and opened again",
         [](LampRig& t) {
             t.choose(MenuEntry::ConnectToDerive);
             t.window.connectionDialog()->openPort()->click();  // Close
             t.rig.clock.runPosted();
             EXPECT_EQ(t.rig.lamp.current(), ui::kLampBusy) << "no transaction since the failure";
             t.connect();  // which reads the set
         }},
        {"Save To Drive again", [](LampRig& t) { t.choose(MenuEntry::SaveToDrive); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LampRig t;
        t.connect();
        ASSERT_NE(t.rig.lamp.current(), ui::kLampBusy);
        t.commitFails();
        EXPECT_EQ(t.rig.lamp.current(), ui::kLampBusy) << "the last transaction failed";
        t.rig.clock.runFor(5000);
        EXPECT_EQ(t.rig.lamp.current(), ui::kLampBusy) << "idle time is no transaction";
        const std::size_t before = t.rig.drive.requests().size();
        c.then(t);
        EXPECT_GT(t.rig.drive.requests().size(), before);
        EXPECT_EQ(t.rig.lamp.current(), ui::kLampIdle);
    }
}

}  // namespace
}  // namespace veltrane::testing
