#pragma once

#include <QAction>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include "support/rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {

// The real main window over the rig, with its status lamp, the port closed as the program
// starts. Its tool windows are the ones the test registers: app::registerToolWindows(window,
// rig.context()) for the program's own. Menu entries are chosen as the user chooses them: the
// action, then what the event loop runs once the handler has returned.
struct MainWindowRig {
    MainWindowRig() { rig.drive.close(); }

    void choose(ui::main::MenuEntry entry) {
        window.entryAction(entry)->trigger();
        rig.clock.runPosted();
    }
    // "Connect To Drive", then Open, as the user clicks them.
    void connect() {
        choose(ui::main::MenuEntry::ConnectToDerive);
        ASSERT_NE(window.connectionDialog(), nullptr);
        window.connectionDialog()->openPort()->click();
        rig.clock.runPosted();
    }
    // The tool window of kind inside its frame in the work area; null while it is not open.
    template <class W>
    W* tool(ui::main::WindowKind kind) const {
        auto* frame = qobject_cast<QMdiSubWindow*>(window.loadedWindow(kind));
        return frame ? qobject_cast<W*>(frame->widget()) : nullptr;
    }

    Rig rig;
    ui::StatusLampPanel lamp;
    ui::main::MDIForm1 window{rig.context(), lamp};
};

}  // namespace veltrane::testing
