// The "Changes" window in the main window: View, "Changes" and Ctrl+J, its buttons, its
// lines as the drive acknowledges writes, Copy and Revert.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/main_window_rig.h"
#include "ui/toolkit/access_keys.h"
#include "ui/journal/changes_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::ui::journal {
namespace {

using main::MenuEntry;
using main::WindowKind;

// Registers a factory for the Changes window and shows the main window, so that the tests can open
// the tool by its key. Register 0 starts at 1000, the old value that the save test finds in its
// first line and gets back from Revert.
struct ChangesWindowFixture : ::testing::Test, testing::MainWindowRig {
    ChangesWindowFixture() {
        rig.drive.model().setReg(0, 1000);
        // The factory lambda captures the fixture, so the rig and the main window's controller
        // must still be alive when the tool is opened.
        window.registerWindow(
            WindowKind::Changes,
            [this](QWidget* parent) -> QWidget* {
                return new ChangesWindow(rig.context(), window.controller().journal(), parent);
            },
            main::SubWindowFrame::Sizable);
        window.show();
        // Qt matches a window's shortcuts against the active window, so the Ctrl+J sent by the
        // tests would go unheard without this.
        QApplication::setActiveWindow(&window);
    }
    void connectToDrive() {
        window.controller().choose(MenuEntry::ConnectToDerive);
        window.connectionDialog()->openPort()->click();
        // Drops whatever connecting put on the wire, so that a later look at the requests starts
        // from none.
        rig.drive.clearTraffic();
    }
    // Looks the window up afresh at each call and gives null once it has been closed, which is how
    // the tests tell that closing worked.
    ChangesWindow* changes() const { return tool<ChangesWindow>(WindowKind::Changes); }
};

TEST_F(ChangesWindowFixture, CtrlJOpensTheWindowWithItsThreeButtons) {
    QAction* entry = window.changesAction();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ui::withoutAccessKey(entry->text()), QStringLiteral("Changes"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
    const QMenu* view = window.menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(entry));

    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    ChangesWindow* shown = changes();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Changes"));
    EXPECT_EQ(shown->revertButton()->text(), QStringLiteral("&Revert"));
    EXPECT_EQ(shown->copyButton()->text(), QStringLiteral("Co&py"));
    EXPECT_EQ(shown->closeButton()->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(shown->revertButton()->isEnabled());  // nothing changed yet
    EXPECT_EQ(shown->list()->count(), 0);

    shown->closeButton()->click();
    // Gives the event loop a turn before the lookup, so that closing work left to events is done
    // by then.
    QApplication::processEvents();
    EXPECT_EQ(changes(), nullptr);
}

TEST_F(ChangesWindowFixture, WritesAppearAsTheDriveAcknowledgesThemAndRevertPutsThemBack) {
    connectToDrive();
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    ChangesWindow* shown = changes();
    ASSERT_NE(shown, nullptr);

    // "Save To Drive" with a changed gain: sixteen writes and the commit, named by the command.
    rig.app.DriveParameters[0] = 1200.0F;
    window.controller().choose(MenuEntry::SaveToDrive);
    // Items 0 to 15 are the register writes and item 16 is the commit. The window was opened
    // before the save, so the lines reach a list already on screen.
    ASSERT_EQ(shown->list()->count(), 17);
    EXPECT_TRUE(shown->list()->item(0)->text().endsWith(
        QStringLiteral("Save To Drive  register 0 Proportional Gain: 1000 -> 1200")));
    EXPECT_TRUE(shown->list()->item(16)->text().endsWith(QStringLiteral("EEPROM commit")));
    EXPECT_TRUE(shown->revertButton()->isEnabled());

    // One port line and seventeen writes give 18 line breaks, so the last line has to end with one
    // too.
    shown->copyButton()->click();
    // The port's line, then the seventeen writes.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 18);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Port COM1\n")))
        << QGuiApplication::clipboard()->text().toStdString();

    // Refused while a tool window is open: nothing on the wire.
    rig.drive.clearTraffic();
    rig.windows.ToolWindowOpen = true;
    // The button can still be clicked here, so the refusal comes from the click itself: a message,
    // and no request.
    shown->revertButton()->click();
    EXPECT_TRUE(rig.drive.requests().empty());
    EXPECT_EQ(rig.messages.shown.back().text, kShutOtherWindowFirst);
    rig.windows.ToolWindowOpen = false;

    shown->revertButton()->click();
    // Sixteen registers were saved but just register 0 had changed, so one write and one read are
    // enough.
    ASSERT_EQ(rig.drive.requests().size(), 2U);  // register 0 back to 1000, read back
    EXPECT_EQ(rig.drive.model().reg(0), 1000);
    EXPECT_EQ(rig.app.DriveParameters[0], 1000.0F);
    // The revert's own write is recorded as well, 17 + 1 = 18, while the read back adds no line.
    // With 1000 restored nothing is left to put back, so the button is disabled again.
    EXPECT_EQ(shown->list()->count(), 18);
    EXPECT_FALSE(shown->revertButton()->isEnabled());
}

// Each button has its own access key: Alt+P copies (and leaves the window open), Alt+C
// closes (and copies nothing). A button's access key presses it as a click does: down at
// once, the click when the toolkit's short press animation ends.
TEST_F(ChangesWindowFixture, AltPCopiesAndAltCClosesEachButtonItsOwnKey) {
    connectToDrive();
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    ChangesWindow* shown = changes();
    ASSERT_NE(shown, nullptr);
    rig.app.DriveParameters[0] = 1200.0F;
    window.controller().choose(MenuEntry::SaveToDrive);
    ASSERT_EQ(shown->list()->count(), 17);
    // The keys are sent to the list, so they reach the buttons as access keys and not because a
    // button has the focus.
    shown->list()->setFocus();
    // Runs the event loop in slices of up to 20 ms until the button is up again. It gives false
    // after five seconds, so a press that never ends fails the test instead of hanging it.
    const auto pressEnds = [](const QPushButton* button) {
        QDeadlineTimer deadline(5000);
        while (button->isDown() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return !button->isDown();
    };

    // A known text makes both outcomes visible: Alt+P has to replace it, and Alt+C further down
    // has to leave it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(shown->list(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(shown->copyButton()->isDown());
    EXPECT_FALSE(shown->closeButton()->isDown());
    ASSERT_TRUE(pressEnds(shown->copyButton()));
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 18);
    ASSERT_EQ(changes(), shown);

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // A QPointer turns null if the button is destroyed, where a plain pointer would dangle.
    QPointer<QPushButton> close = shown->closeButton();
    QTest::keyClick(shown->list(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(close->isDown());
    EXPECT_FALSE(shown->copyButton()->isDown());
    QDeadlineTimer deadline(5000);
    // Waits for the window to go and not for the button to come up, since the button can be
    // destroyed with its window.
    while (changes() != nullptr && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(changes(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace
}  // namespace veltrane::ui::journal
