// The main window with the program's tool windows under the offscreen platform, against the
// simulated drive: values written in the windows and not committed are counted beside the
// lamp, and the program asks about them before it closes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/tool_windows.h"
#include "link/bytes.h"
#include "support/frames.h"
#include "support/main_window_rig.h"
#include "support/typing.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/journal/changes_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/property/property_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

// Text of the second message in AFailedCommitKeepsTheProgramOpenWithTheDesignsMessage, shown after
// the question was answered Yes and the drive stayed silent.
const QString kCommitGaveUp = QStringLiteral("Please check connection and restart!");

// Joins the main window and the simulated drive with the tool windows. A test first tunes two
// values, queues the answer to the coming question in `rig.messages.answers`, then exits or closes
// the port and looks at the messages shown and the requests the drive recorded.
struct NotInEepromWindows : ::testing::Test, MainWindowRig {
    NotInEepromWindows() {
        // Starting values that differ from those typed later, so both entries are real changes:
        // register 0 goes from 1000 to 1200 and register 32 from 8 to 16.
        rig.drive.model().setReg(0, 1000);
        rig.drive.model().setReg(32, 8);
        app::registerToolWindows(window, rig.context());
        window.show();
    }
    // The body runs before the base classes are destroyed, so pending clock events are dropped
    // while the window and the rig they may refer to still exist.
    ~NotInEepromWindows() override { rig.clock.clearEvents(); }

    // A gain in the current-loop window, then the microstep in the property window, as the
    // user enters them; the property window stays open.
    void tuneInTheWindows() {
        // A test may connect beforehand to look at the state before any edit; the port is then not
        // opened a second time.
        if (!rig.drive.isOpen()) connect();
        choose(MenuEntry::I_test);
        auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
        ASSERT_NE(loop, nullptr);
        rig.clock.runFor(100);
        enter(loop->textBox(0), QStringLiteral("1200"));
        rig.clock.runFor(100);
        // Read from the drive's model and not from the text box: the value must have reached the
        // drive to count as written but not committed. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_EQ(rig.drive.model().reg(0), 1200);
        EXPECT_EQ(notInEeprom()->text(), QStringLiteral("1 change not in EEPROM"));
        window.loadedWindow(WindowKind::CurrentLoop)->close();
        rig.clock.runFor(1000);

        choose(MenuEntry::P_test);
        auto* property = tool<ui::property::Form3>(WindowKind::Property);
        ASSERT_NE(property, nullptr);
        rig.clock.runFor(200);
        enter(property->box({ui::property::BoxArray::Text1, 8}), QStringLiteral("16"));
        rig.clock.runFor(200);
        ASSERT_EQ(rig.drive.model().reg(32), 16);
        // Tests count messages from here on, so a size of 1 means the question alone.
        rig.messages.shown.clear();
    }
    QPushButton* notInEeprom() const { return window.notInEepromButton(); }
    // Needs at least one recorded request, as `back()` has no meaning on an empty list.
    std::string lastRequest() const { return link::toHex(rig.drive.requests().back()); }
    std::size_t requests() const { return rig.drive.requests().size(); }
    // The question comes up inside this call, so the answer has to be queued before it.
    void exitTheProgram() {
        choose(MenuEntry::exit);
        QCoreApplication::processEvents();  // the close, from the event loop
        rig.clock.runFor(1000);
    }
};

// Kept as hex text, the form `lastRequest()` returns, so that a failed comparison prints readable
// frames.
const std::string kCommitFrame = link::toHex(requestFrame(6, 12, 1));

TEST_F(NotInEepromWindows, TheCountIsBesideTheLampAndOpensChangesWithThoseLinesMarked) {
    connect();
    EXPECT_TRUE(notInEeprom()->isHidden()) << "the connect read counts as committed";
    tuneInTheWindows();
    EXPECT_TRUE(notInEeprom()->isVisible());
    EXPECT_EQ(notInEeprom()->text(), QStringLiteral("2 changes not in EEPROM"));
    // It costs the drive nothing.
    const std::size_t before = requests();
    notInEeprom()->click();
    // Lets the work posted by the click run before the requests are counted and the Changes window
    // is looked up.
    rig.clock.runPosted();
    EXPECT_EQ(requests(), before);
    auto* changes = tool<ui::journal::ChangesWindow>(WindowKind::Changes);
    ASSERT_NE(changes, nullptr);
    int marked = 0;
    for (int row = 0; row < changes->list()->count(); ++row) {
        QListWidgetItem* item = changes->list()->item(row);
        const bool isMarked = item->font().bold();
        marked += isMarked ? 1 : 0;
        // The space after the number keeps "register 32 " from also matching a register such as
        // 320.
        const bool lost = item->text().contains(QStringLiteral("register 0 ")) ||
                          item->text().contains(QStringLiteral("register 32 "));
        EXPECT_EQ(isMarked, lost) << item->text().toStdString();
    }
    // The loop alone would pass on a list without these lines; the sum demands exactly two marked
    // ones, the gain and the microstep.
    EXPECT_EQ(marked, 2);

    // "Save To Drive" commits them: the count goes, and so do the marks.
    choose(MenuEntry::SaveToDrive);
    EXPECT_TRUE(notInEeprom()->isHidden());
    // The same open window is read again, so its marks must go without it being reopened.
    for (int row = 0; row < changes->list()->count(); ++row)
        EXPECT_FALSE(changes->list()->item(row)->font().bold()) << row;
}

TEST_F(NotInEepromWindows, ExitAskedToCommitSendsTheCommitLastAndEnds) {
    tuneInTheWindows();
    rig.messages.answers = {ui::MessageAnswer::Yes};
    exitTheProgram();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    const ui::Message& asked = rig.messages.shown[0];
    EXPECT_EQ(asked.buttons, ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(asked.title, QStringLiteral("Changes not in EEPROM"));
    EXPECT_EQ(asked.text,
              QStringLiteral("2 changes not in EEPROM (Proportional Gain, User Set Micro Step): "
                             "the drive forgets them when it is switched off.\n\nCommit them "
                             "to the EEPROM now? Yes commits, No leaves them uncommitted, "
                             "Cancel keeps Veltrane running."));
    // The property window was still open at Exit, so this also shows that nothing was sent after
    // the commit while it shut down.
    EXPECT_EQ(lastRequest(), kCommitFrame);
    EXPECT_TRUE(window.controller().isShutDown());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(rig.drive.isOpen());
}

TEST_F(NotInEepromWindows, ExitCancelledSendsNothingAndStays) {
    tuneInTheWindows();
    const std::size_t before = requests();
    rig.messages.answers = {ui::MessageAnswer::Cancel};
    exitTheProgram();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    // Covers the clock time `exitTheProgram()` runs after the answer as well: the cancelled exit
    // causes no late request.
    EXPECT_EQ(requests(), before);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.loadedWindow(WindowKind::Property), nullptr) << "nothing closed";
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(notInEeprom()->text(), QStringLiteral("2 changes not in EEPROM"));
}

TEST_F(NotInEepromWindows, ExitLeavingThemSendsNoCommitAndEnds) {
    tuneInTheWindows();
    rig.messages.answers = {ui::MessageAnswer::No};
    exitTheProgram();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    // Every request is searched, not just the last, since a commit followed by another frame would
    // otherwise go unnoticed.
    for (const auto& frame : rig.drive.requests()) EXPECT_NE(link::toHex(frame), kCommitFrame);
    EXPECT_TRUE(window.controller().isShutDown());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(NotInEepromWindows, AFailedCommitKeepsTheProgramOpenWithTheDesignsMessage) {
    tuneInTheWindows();
    // Closed while the drive still answers, so that the window's own requests don't run into the
    // fault set below.
    window.loadedWindow(WindowKind::Property)->close();
    rig.clock.runFor(1000);
    sim::FaultConfig silent{sim::Fault::SilentFromRegister};
    // The same 12 as in the commit frame. The fault is set only after the tuning, because register
    // 32 lies above it and its write had to be answered.
    silent.fromRegister = 12;
    rig.drive.setFault(silent);
    rig.messages.answers = {ui::MessageAnswer::Yes};
    exitTheProgram();
    // The first text is compared with itself, so this checks that exactly two messages came and
    // what the second says; the question's wording is checked in
    // ExitAskedToCommitSendsTheCommitLastAndEnds.
    ASSERT_EQ(rig.messages.texts(),
              (std::vector<QString>{rig.messages.shown[0].text, kCommitGaveUp}));
    EXPECT_EQ(rig.messages.shown[1].title, QStringLiteral("Com Error!"));
    // The drive records a request even when it doesn't answer it.
    EXPECT_EQ(lastRequest(), kCommitFrame);
    EXPECT_FALSE(window.controller().isShutDown());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(notInEeprom()->text(), QStringLiteral("2 changes not in EEPROM"));

    // Once the drive answers, Exit asks again and the commit goes.
    rig.drive.setFault({});
    // Emptied so that the size of 1 below counts the second exit's question only.
    rig.messages.shown.clear();
    rig.messages.answers = {ui::MessageAnswer::Yes};
    exitTheProgram();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(lastRequest(), kCommitFrame);
    EXPECT_TRUE(window.controller().isShutDown());
}

TEST_F(NotInEepromWindows, ClosingThePortInTheDialogAsksAndCommitsAloneBeforeItCloses) {
    tuneInTheWindows();
    window.loadedWindow(WindowKind::Property)->close();
    // The window's closing is run out before the requests are counted; a late frame from it would
    // upset the exact `before + 1` below.
    rig.clock.runFor(1000);
    const std::size_t before = requests();
    // Cancel: the port stays open, nothing sent.
    rig.messages.answers = {ui::MessageAnswer::Cancel};
    choose(MenuEntry::ConnectToDerive);
    // With the port open this button reads "Close", so the click asks to close the port.
    window.connectionDialog()->openPort()->click();
    rig.clock.runPosted();
    EXPECT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(requests(), before);
    // Yes: the commit alone, then the port closes and the count goes.
    rig.messages.answers = {ui::MessageAnswer::Yes};
    // The dialog is still loaded after Cancel, so the same button is clicked again without
    // choosing the menu entry.
    window.connectionDialog()->openPort()->click();
    rig.clock.runPosted();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_EQ(lastRequest(), kCommitFrame);
    EXPECT_FALSE(rig.drive.isOpen());
    EXPECT_TRUE(notInEeprom()->isHidden());
}

// Nothing uncommitted: no question, and the design's shut-down sends nothing.
TEST_F(NotInEepromWindows, NothingUncommittedExitsWithoutAQuestionOrAFrame) {
    // The port is open but no value was edited: uncommitted changes, not an open port, bring up
    // the question. The count is taken after the connect's own reads.
    connect();
    const std::size_t before = requests();
    exitTheProgram();
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(requests(), before);
    EXPECT_TRUE(window.controller().isShutDown());
}

}  // namespace
}  // namespace veltrane::testing
