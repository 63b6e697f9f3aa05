// The "Compare" window in the main window: View, "Compare" only where the window is
// registered, its two boxes, the marked rows and Copy.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "parameters/register_map.h"
#include "support/main_window_rig.h"
#include "ui/toolkit/access_keys.h"
#include "ui/compare/compare_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::ui::compare {
namespace {

using main::MenuEntry;
using main::WindowKind;

// Holds the shown and activated main window that the tests work on. Registration and connecting
// are separate steps, so a test can look at the View menu before the Compare window is known to
// it.
struct CompareWindowFixture : ::testing::Test, testing::MainWindowRig {
    CompareWindowFixture() {
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void registerCompare() {
        // The factory only stores how to build the window. It refers to the fixture's rig, journal
        // and controller, so a window it builds must not outlive the fixture.
        window.registerWindow(
            WindowKind::Compare,
            [this](QWidget* parent) -> QWidget* {
                auto& main = window.controller();
                return new CompareWindow(
                    rig.context(), main.journal(), window.fileDialogs(),
                    [&main] { return main.commands().ReadAllParameters(); }, parent);
            },
            main::SubWindowFrame::Sizable);
    }
    // Connects the way a user does, through the menu entry and the dialog's button, then drops the
    // recorded traffic so that the connect's own requests do not count in a test.
    void connectToDrive() {
        window.controller().choose(MenuEntry::ConnectToDerive);
        window.connectionDialog()->openPort()->click();
        rig.drive.clearTraffic();
    }
    CompareWindow* compare() const { return tool<CompareWindow>(WindowKind::Compare); }
};

TEST_F(CompareWindowFixture, TheEntryIsThereOnlyWithItsWindow) {
    QAction* entry = window.compareAction();
    ASSERT_NE(entry, nullptr);
    // The action exists from the start and is merely hidden, which is why the null check and the
    // visibility check are separate.
    EXPECT_FALSE(entry->isVisible());
    registerCompare();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(ui::withoutAccessKey(entry->text()), QStringLiteral("Compare"));
    const QMenu* view = window.menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    const QList<QAction*> actions = view->actions();
    // indexOf() gives -1 for an absent action, so presence is settled before positions are
    // compared.
    ASSERT_TRUE(actions.contains(entry));
    // After "Changes", before the recorder; the languages end the menu, after a separator.
    EXPECT_EQ(actions.indexOf(entry), actions.indexOf(window.changesAction()) + 1);
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[actions.size() - 3], window.recorderAction());
    EXPECT_EQ(actions.back()->objectName(), QStringLiteral("Language"));
}

// Opened from View after a window's write: the written row is marked, bold on its own
// ground, the others plain; Copy puts the table on the clipboard; nothing is written.
TEST_F(CompareWindowFixture, OpensFromViewAndMarksTheDifferingRows) {
    registerCompare();
    connectToDrive();
    ASSERT_EQ(rig.link.write(parameters::reg::kMicroStep, 16), link::TxResult::Done);
    // The link write changed the drive's register; the program's own set gets the same 16 by hand
    // to stay in step with it.
    rig.app.DriveParameters[parameters::entry::kMicroStep] = 16.0F;
    // Drops the write above, so the check for no requests at the end covers just the opening and
    // use of the window.
    rig.drive.clearTraffic();

    window.compareAction()->trigger();
    CompareWindow* shown = compare();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Compare"));
    EXPECT_EQ(shown->firstBox()->currentText(), QStringLiteral("At connect"));
    EXPECT_EQ(shown->secondBox()->currentText(), QStringLiteral("Drive now"));
    QTableWidget* table = shown->table();
    ASSERT_EQ(table->rowCount(), 16);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("At connect"));
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("Drive now"));
    // The entry index doubles as the table row. It is not the register number, which is 32 and
    // stands in column 0.
    const int micro = parameters::entry::kMicroStep;
    EXPECT_EQ(table->item(micro, 0)->text(), QStringLiteral("32"));
    EXPECT_EQ(table->item(micro, 4)->text(), QStringLiteral("16"));
    // Both directions are checked, so a mark on an equal row fails as surely as a missing one on
    // the differing row.
    for (int r = 0; r < 16; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(table->item(r, 1)->font().bold(), r == micro);
        EXPECT_EQ(table->item(r, 4)->background().color() == kDifferingGround, r == micro);
    }
    EXPECT_EQ(shown->summary()->text(), QStringLiteral("1 of 16 parameters differ."));

    // The pixels: the marked row's ground is drawn.
    const QImage picture = table->viewport()->grab().toImage();
    // Item rectangles are in viewport coordinates, so the picture is taken of the viewport and not
    // of the whole table. The sampled point lies just inside the right edge, where text would hide
    // the ground.
    const QRect cell = table->visualItemRect(table->item(micro, 3));
    EXPECT_EQ(QColor(picture.pixel(cell.right() - 2, cell.center().y())), kDifferingGround);

    // A copied line holds the cells parted by tabs: register 32, the name, an empty cell, 1 at
    // connect, 16 now, and "yes" for a differing row.
    shown->copyButton()->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
        QStringLiteral("32\tUser Set Micro Step\t\t1\t16\tyes\n")));

    // Choosing the factory values on the left compares them instead.
    shown->firstBox()->setCurrentIndex(static_cast<int>(SetSource::Factory));
    Q_EMIT shown->firstBox()->activated(static_cast<int>(SetSource::Factory));
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Factory"));
    EXPECT_TRUE(rig.drive.requests().empty()) << "the window only reads what the tool holds";
}

}  // namespace
}  // namespace veltrane::ui::compare
