// The main window with the program's tool windows under the offscreen platform: a window
// whose size is the program's own choice opens inside the work area, beside the design's
// windows, so the area never needs a scroll bar for it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/mdi_sub_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

TEST(FitInside, AWindowComesInFromTheEdgesItCrossesAndIsNoLargerThanTheArea) {
    const QRect area(0, 0, 846, 527);
    const struct {
        QRect window;
        QRect fitted;
    } cases[] = {
        {{10, 20, 688, 328}, {10, 20, 688, 328}},     // fits: stays
        {{172, 0, 688, 328}, {158, 0, 688, 328}},     // past the right edge: moved left
        {{100, 400, 300, 200}, {100, 327, 300, 200}},  // past the bottom: moved up
        {{-30, -5, 300, 200}, {0, 0, 300, 200}},       // above and left of the area
        {{50, 50, 1000, 600}, {0, 0, 846, 527}},       // larger: the area itself
        {{500, 10, 900, 100}, {0, 10, 846, 100}},      // wider only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::main::fitInside(c.window, area), c.fitted)
            << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x"
            << c.window.height();
    }
}

struct WorkAreaWindows : ::testing::Test, MainWindowRig {
    WorkAreaWindows() {
        app::registerToolWindows(window, rig.context());
        window.show();
    }
    ~WorkAreaWindows() override { rig.clock.clearEvents(); }

    // View > Changes, as the user chooses it.
    QMdiSubWindow* openChanges() {
        auto* entry = window.findChild<QAction*>(QStringLiteral("Changes"));
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) return nullptr;
        entry->trigger();
        QCoreApplication::processEvents();  // the area's scroll bars follow its children
        return qobject_cast<QMdiSubWindow*>(window.loadedWindow(WindowKind::Changes));
    }
    QRect workArea() const { return window.mdiArea()->viewport()->rect(); }
};

TEST_F(WorkAreaWindows, ChangesOpensInsideTheWorkAreaBesideThePropertyWindow) {
    connect();
    choose(MenuEntry::P_test);  // the design's property window, taller than the area
    rig.clock.runFor(2000);
    QCoreApplication::processEvents();  // the area's scroll bar for it
    ASSERT_NE(window.loadedWindow(WindowKind::Property), nullptr);
    ASSERT_TRUE(window.mdiArea()->verticalScrollBar()->isVisible());

    QMdiSubWindow* changes = openChanges();
    ASSERT_NE(changes, nullptr);
    EXPECT_TRUE(workArea().contains(changes->geometry()))
        << "Changes at " << changes->x() << "," << changes->y() << " " << changes->width() << "x"
        << changes->height() << " in a work area of " << workArea().width() << "x"
        << workArea().height();
    EXPECT_FALSE(window.mdiArea()->horizontalScrollBar()->isVisible());
    // The window keeps the size it asks for where that fits.
    EXPECT_EQ(changes->widget()->size(), changes->widget()->sizeHint());
}

TEST_F(WorkAreaWindows, ChangesTakesTheWorkAreaWhenTheAreaIsSmaller) {
    window.resize(500, 260);
    QCoreApplication::processEvents();
    ASSERT_LT(workArea().width(), 680);

    QMdiSubWindow* changes = openChanges();
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(changes->geometry(), workArea());
    EXPECT_FALSE(window.mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window.mdiArea()->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace veltrane::testing
